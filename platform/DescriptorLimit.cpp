#include "platform/DescriptorLimit.h"

#include <sys/resource.h>

#include <fstream>

namespace velto {

namespace {

// An unlimited hard limit cannot be the soft one; the kernel's own ceiling
// for one process can.
rlim_t KernelCeiling() {
  std::ifstream file("/proc/sys/fs/nr_open");
  long long ceiling = 0;
  if (file >> ceiling && ceiling > 0) return static_cast<rlim_t>(ceiling);
  return 1048576;
}

}  // namespace

long RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? KernelCeiling() : limit.rlim_max;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? static_cast<long>(KernelCeiling()) : static_cast<long>(limit.rlim_cur);
}

}  // namespace velto

/*
 * Adds whole seconds and leftover milliseconds separately, then carries: 1500 ms after 10.7 s
 * makes 11 s plus 1.2 s, so 12.2 s.
 */
#include "platform/ClockDeadline.h"

namespace velto {

timespec ClockDeadline(clockid_t clock, int timeoutMs) {
  timespec deadline{};
  clock_gettime(clock, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

}  // namespace velto

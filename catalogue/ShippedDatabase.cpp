/*
 * Copies a file to a temporary name beside the target and hard-links it into place, so the target
 * name appears only with complete content.
 */
#include "catalogue/ShippedDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

namespace velto {

namespace {

std::string TemporaryName(const std::string& to) {
  static std::atomic<unsigned> counter{0};
  // The process id separates processes and the counter separates calls within one.
  return to + ".part." + std::to_string(getpid()) + "." + std::to_string(counter++);
}

}  // namespace

bool CopyIfMissing(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (std::filesystem::exists(to, ec)) return true;
  const std::string temporary = TemporaryName(to);
  if (!std::filesystem::copy_file(from, temporary, ec)) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  // link() refuses to replace an existing name, unlike rename().
  const bool linked = link(temporary.c_str(), to.c_str()) == 0 || errno == EEXIST;
  // Once linked, the data lives on under the target name.
  std::filesystem::remove(temporary, ec);
  return linked;
}

}  // namespace velto

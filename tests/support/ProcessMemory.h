#pragma once
// This process's memory as /proc/self/status tells it, for the tests that
// bound what the thumbnail maker holds while the server runs in-process.
//
//   ResetPeakResident();                       // VmHWM starts again from now
//   std::size_t peak = StatusBytes("VmHWM");    // bytes; 0 when unknown
//   std::size_t anon = StatusBytes("RssAnon");

#include <cstddef>
#include <fstream>
#include <string>

namespace velto::test {

inline std::size_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':')
      return std::stoull(line.substr(key.size() + 1)) * 1024;
  }
  return 0;
}

// The peak resident set starts again from the present one.
inline bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

// Bytes this process has read through read and pread so far.
inline std::size_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string line;
  while (std::getline(io, line)) {
    if (line.starts_with("rchar:")) return std::stoull(line.substr(6));
  }
  return 0;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

}  // namespace velto::test

#pragma once
// A shell command's output (stdout and stderr together) and its exit
// status, for tests that check files with the system's own tools.

#include <cstdio>
#include <string>

namespace velto::test {

inline std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  status = pclose(pipe);
  return output;
}

}  // namespace velto::test

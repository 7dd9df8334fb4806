#pragma once
// The real desktop program, in its test build velto-test, as a child process
// under the test's display, driven through its test control
// (VELTO_TEST_CONTROL=1): commands go to its standard input, answers come
// back line by line on standard output.
//
//   velto::test::VeltoProcess velto;
//   ASSERT_TRUE(velto.Start({"--home", home}));
//   auto loaded = velto.WaitForLine("loaded http://");   // the gallery is shown
//   auto state = velto.Ask("state");                      // "state port=91 ..."
//   velto.Ask("close");
//   EXPECT_EQ(velto.WaitForExit(), 0);

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velto::test {

class VeltoProcess {
 public:
  // Generous: a loaded machine may take long to bring up a browser.
  static constexpr int kSafetyMs = 60000;

  VeltoProcess() = default;
  ~VeltoProcess();
  VeltoProcess(const VeltoProcess&) = delete;
  VeltoProcess& operator=(const VeltoProcess&) = delete;

  // velto-test (VELTO_TEST_PROGRAM) with the arguments; extraEnv entries are
  // "NAME=value" added to (or replacing) the test's environment.
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});

  // Sends one command and returns the first later line that starts with the
  // command's own answer word (the command's first word, or `answer`).
  std::optional<std::string> Ask(const std::string& command, const std::string& answer = "");
  // The first line, read from now on or kept from before, that starts with
  // prefix; lines before it are kept for later waits.
  std::optional<std::string> WaitForLine(const std::string& prefix, int timeoutMs = kSafetyMs);
  // Asks a script until its value contains `expected`; the last value.
  std::string WaitForScript(const std::string& script, const std::string& expected, int timeoutMs = kSafetyMs);

  // The exit code (128 + signal when killed), nothing past the time-out.
  std::optional<int> WaitForExit(int timeoutMs = kSafetyMs);
  // Everything written to standard error so far.
  std::string Stderr();

 private:
  bool ReadSome(int fd, std::string& into, int timeoutMs);

  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  int m_err = -1;
  bool m_exited = false;
  int m_exitCode = 0;
  std::string m_stdout;              // not yet split into lines
  std::vector<std::string> m_lines;  // read but not yet asked for
  std::string m_stderr;
};

}  // namespace velto::test

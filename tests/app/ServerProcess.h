#pragma once
// A real velto-server as a child process for tests: started from the program
// folder of the build (VELTO_PROGRAM_DIR), its standard output and error
// captured, stopped by signal, killed if a test leaves it running.
//
//   velto::test::ServerProcess server;
//   ASSERT_TRUE(server.Start({"--home", home, "--port", "0"}));
//   int port = server.WaitForServing();                 // 0 when it never listened
//   server.Signal(SIGTERM);
//   EXPECT_EQ(server.WaitForExit(), 0);

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/WaitUntil.h"

extern char** environ;

namespace velto::test {

// VELTO_PROGRAM_DIR + "/velto-server"
inline std::string VeltoServerPath() {
  const char* dir = std::getenv("VELTO_PROGRAM_DIR");
  return std::string(dir ? dir : ".") + "/velto-server";
}

// VELTO_PROGRAM_DIR, where the build lays out the installation data.
inline std::string ProgramDir() {
  const char* dir = std::getenv("VELTO_PROGRAM_DIR");
  return dir ? dir : ".";
}

class ServerProcess {
 public:
  static constexpr int kSafetyMs = 20000;

  ServerProcess() = default;
  ~ServerProcess() {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
    CloseFd(m_out);
    CloseFd(m_err);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Runs this program instead of the build's velto-server (an installed copy).
  void SetProgram(std::string program) { m_program = std::move(program); }

  // Runs the server through a launcher, e.g. {"/usr/bin/setpriv", "--reuid=nobody", ...}.
  void SetLauncher(std::vector<std::string> launcher) { m_launcher = std::move(launcher); }

  // What the program reads on standard input (a pipe, closed after it);
  // without it the program inherits the test's.
  void SetInput(std::string text) {
    m_input = std::move(text);
    m_bHasInput = true;
  }

  // extraEnv entries are "NAME=value", added to the test's environment.
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    if (pipe2(err, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    int in[2] = {-1, -1};
    if (m_bHasInput) {
      if (pipe2(in, O_CLOEXEC) != 0) return false;
      posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    }

    std::vector<std::string> argStore = m_launcher;
    argStore.push_back(m_program.empty() ? VeltoServerPath() : m_program);
    std::string program = argStore.front();
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    // An extra entry replaces the test's own of the same name.
    std::vector<std::string> envStore = extraEnv;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const auto& extra : extraEnv) replaced = replaced || extra.rfind(name, 0) == 0;
      if (!replaced) envStore.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (m_bHasInput) {
      close(in[0]);
      // A line or two: the pipe's buffer takes it whole.
      if (rc == 0 && write(in[1], m_input.data(), m_input.size()) < 0) rc = errno;
      close(in[1]);
    }
    m_out = out[0];
    m_err = err[0];
    if (rc != 0) {
      m_pid = -1;
      return false;
    }
    return true;
  }

  // Reads standard output until the "Serving" line; returns its port, 0 when
  // the process ended or the safety limit passed first.
  int WaitForServing() {
    const std::string prefix = "Serving http://127.0.0.1:";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
    for (;;) {
      auto end = m_stdout.find('\n');
      if (end != std::string::npos) {
        std::string line = m_stdout.substr(0, end);
        m_servingLine = line;
        m_stdout.erase(0, end + 1);
        if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + 1 && line.back() == '/') {
          return std::atoi(line.c_str() + prefix.size());
        }
        return 0;
      }
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now()).count());
      if (left <= 0 || !ReadSome(m_out, m_stdout, left)) return 0;
    }
  }

  // Reads standard output on from the "Serving" line until a line that
  // starts with prefix; nothing when the process ended or timeoutMs passed.
  std::optional<std::string> WaitForLine(const std::string& prefix, int timeoutMs = kSafetyMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      for (auto end = m_stdout.find('\n'); end != std::string::npos; end = m_stdout.find('\n')) {
        std::string line = m_stdout.substr(0, end);
        m_stdout.erase(0, end + 1);
        if (line.rfind(prefix, 0) == 0) return line;
      }
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now()).count());
      if (left <= 0 || !ReadSome(m_out, m_stdout, left)) return std::nullopt;
    }
  }

  pid_t Pid() const { return m_pid; }
  bool Signal(int signal) { return m_pid > 0 && !m_exited && kill(m_pid, signal) == 0; }

  // The exit code, or 128 + signal when it was killed by one; nothing when it
  // is still running after the safety limit.
  std::optional<int> WaitForExit(int timeoutMs = kSafetyMs) {
    if (m_exited) return m_exitCode;
    const bool exited = WaitUntil(
        [&] {
          int status = 0;
          if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
          m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        std::chrono::milliseconds(timeoutMs));
    if (!exited) return std::nullopt;
    m_exited = true;
    return m_exitCode;
  }

  // Everything written to standard error so far (all of it once exited).
  std::string Stderr() {
    while (ReadSome(m_err, m_stderr, m_exited ? 1000 : 0)) {
    }
    return m_stderr;
  }
  // Standard output after the "Serving" line, once exited.
  std::string Stdout() {
    while (ReadSome(m_out, m_stdout, m_exited ? 1000 : 0)) {
    }
    return m_stdout;
  }
  const std::string& ServingLine() const { return m_servingLine; }

 private:
  static void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  // One read when data comes within timeoutMs; false at end or time-out.
  static bool ReadSome(int fd, std::string& into, int timeoutMs) {
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    if (ready <= 0) return false;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  std::string m_program;
  std::vector<std::string> m_launcher;
  pid_t m_pid = -1;
  std::string m_input;
  bool m_bHasInput = false;
  int m_out = -1;
  int m_err = -1;
  bool m_exited = false;
  int m_exitCode = 0;
  std::string m_stdout;
  std::string m_stderr;
  std::string m_servingLine;
};

// One velto-server command on a home ("album", "add", NAME, FOLDER); its
// exit status, -1 when it did not run.
inline int RunServerCommand(const std::string& home, std::vector<std::string> words) {
  ServerProcess command;
  words.insert(words.begin(), {"--home", home});
  if (!command.Start(words)) return -1;
  return command.WaitForExit().value_or(-1);
}

}  // namespace velto::test

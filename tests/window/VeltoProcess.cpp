/*
 * Runs the program as a child over three pipes and turns its output into lines that a test can
 * wait for. Start must succeed first; Ask then writes a command and lets WaitForLine find the
 * answer, and WaitForScript repeats Ask until a value fits. The waits share the buffers, the exit
 * flag and the exit code, so whichever of them sees the child end records it for the others.
 */
#include "tests/window/VeltoProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include "tests/support/WaitUntil.h"

namespace velto::test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as "wait for ever".
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

// A child already reaped is left alone, since its process id may belong to another process by
// then.
VeltoProcess::~VeltoProcess() {
  if (m_pid > 0 && !m_exited) {
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  CloseFd(m_in);
  CloseFd(m_out);
  CloseFd(m_err);
}

bool VeltoProcess::Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates on 0, 1 and 2 lose O_CLOEXEC and survive the exec; the pipes' original
  // descriptors close there.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  const char* program = std::getenv("VELTO_TEST_PROGRAM");
  std::vector<std::string> argStore{program ? program : "velto-test"};
  argStore.insert(argStore.end(), args.begin(), args.end());
  // These pointers lead into argStore's strings, so argStore must not change until the spawn is
  // done.
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore{"VELTO_TEST_CONTROL=1"};
  envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
  auto overridden = [&](const std::string& entry) {
    // The "=" stays in the name: "PATH=/bin" gives "PATH=", which a set "PATHS=x" does not match.
    std::string name = entry.substr(0, entry.find('=') + 1);
    for (const auto& mine : envStore) {
      if (mine.rfind(name, 0) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e) {
    if (!overridden(*e)) envStore.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  int rc = posix_spawn(&m_pid, argStore[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held the child's ends open, reading the output would never reach its end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  m_in = in[1];
  m_out = out[0];
  m_err = err[0];
  if (rc != 0) m_pid = -1;
  return rc == 0;
}

// False covers a time-out, end of file and an error alike, so callers ask waitpid whether the
// child has ended.
bool VeltoProcess::ReadSome(int fd, std::string& into, int timeoutMs) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[8192];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> VeltoProcess::WaitForLine(const std::string& prefix, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    for (std::size_t end; (end = m_stdout.find('\n')) != std::string::npos;) {
      m_lines.push_back(m_stdout.substr(0, end));
      m_stdout.erase(0, end + 1);
    }
    for (auto line = m_lines.begin(); line != m_lines.end(); ++line) {
      if (line->rfind(prefix, 0) != 0) continue;
      std::string found = *line;
      // The match goes together with the lines before it: with a, b, c held, waiting for b leaves
      // only c.
      m_lines.erase(m_lines.begin(), line + 1);
      return found;
    }
    // Standard error is drained too, so a chatty browser never blocks on a full pipe.
    ReadSome(m_err, m_stderr, 0);
    if (MsLeft(deadline) == 0) return std::nullopt;
    // Waits are cut to 200 ms so that standard error and the child's exit are looked at regularly.
    if (ReadSome(m_out, m_stdout, std::min(MsLeft(deadline), 200))) continue;
    int status = 0;
    if (!m_exited && waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_exited = true;
      // Killed by signal 9 gives 137.
      m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      continue;  // read what it wrote last
    }
    if (m_exited) return std::nullopt;
  }
}

std::optional<std::string> VeltoProcess::Ask(const std::string& command, const std::string& answer) {
  std::string line = command + "\n";
  if (m_in < 0 || write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return std::nullopt;
  // The match is by prefix, so "click Ok" looks for "click" and finds "clicked 1".
  std::string word = answer.empty() ? command.substr(0, command.find(' ')) : answer;
  return WaitForLine(word);
}

std::string VeltoProcess::WaitForScript(const std::string& script, const std::string& expected, int timeoutMs) {
  std::string value;
  WaitUntil(
      [&] {
        auto answer = Ask("js " + script);
        // Without an answer more asking is pointless: true ends the wait and the last value
        // stands.
        if (!answer) return true;
        value = answer->substr(answer->find(' ') == std::string::npos ? answer->size() : answer->find(' ') + 1);
        return value.find(expected) != std::string::npos;
      },
      std::chrono::milliseconds(timeoutMs));
  return value;
}

std::optional<int> VeltoProcess::WaitForExit(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // A child can be reaped once only; if WaitForLine did it, the stored code is returned at once.
  while (!m_exited) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_exited = true;
      m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (MsLeft(deadline) == 0) return std::nullopt;
    // Keep the pipes flowing while the program shuts down.
    ReadSome(m_err, m_stderr, 0);
    if (ReadSome(m_out, m_stdout, 50)) continue;
  }
  return m_exitCode;
}

// Takes what is in the pipe now, without waiting for more.
std::string VeltoProcess::Stderr() {
  while (ReadSome(m_err, m_stderr, 0)) {
  }
  return m_stderr;
}

}  // namespace velto::test

#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace velto {

namespace {

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void KillGroup(pid_t pid) {
  // The child leads its own group: whatever it started goes with it.
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

void LimitTo(int resource, rlim_t value) {
  rlimit limit{value, value};
  ::setrlimit(resource, &limit);
}

// Between fork and exec only calls that are safe in a copy of a threaded
// process: system calls, no allocation, no locks.
[[noreturn]] void BecomeChild(char* const* argv, int output, int devNull, int inherited, ChildInput input,
                              const ChildLimits& limits, pid_t parent) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the parent died before the line above
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) ::sigaction(signal, &standard, nullptr);
  const bool onStdin = inherited >= 0 && input == ChildInput::Stdin;
  const bool on3 = inherited >= 0 && !onStdin;
  // The inherited descriptor may be 0 to 2 itself: moved out of their way first.
  if (inherited >= 0 && inherited <= 2) {
    inherited = ::fcntl(inherited, F_DUPFD_CLOEXEC, 3);
    if (inherited < 0) ::_exit(127);
  }
  if (::dup2(onStdin ? inherited : devNull, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(devNull, 2) < 0) ::_exit(127);
  if (on3) {
    if (inherited != 3 && ::dup2(inherited, 3) < 0) ::_exit(127);
    ::fcntl(3, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
  }
  ::syscall(SYS_close_range, on3 ? 4u : 3u, ~0u, 0u);
  LimitTo(RLIMIT_AS, static_cast<rlim_t>(limits.memoryBytes));
  LimitTo(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds));
  if (!limits.writesFiles) LimitTo(RLIMIT_FSIZE, 0);
  LimitTo(RLIMIT_CORE, 0);
  LimitTo(RLIMIT_NOFILE, 64);
  ::execv(argv[0], argv);
  ::_exit(127);
}

// Reads the child's output until it closes it (Exited), its time is up or
// it writes more than the cap (TimedOut).
ChildResult Collect(int output, std::int64_t deadline, std::size_t cap, std::string& into) {
  char buffer[65536];
  for (;;) {
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) return ChildResult::TimedOut;
    pollfd wait{output, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ChildResult::TimedOut;
    const ssize_t got = ::read(output, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return ChildResult::Exited;
    if (into.size() + static_cast<std::size_t>(got) > cap) return ChildResult::TimedOut;
    into.append(buffer, static_cast<std::size_t>(got));
  }
}

// Waits for the child's end until the deadline, without reaping it: its
// id stays its own until the caller has taken it off the list of children
// that Cancel may kill. False when it still runs.
bool AwaitEnd(pid_t pid, std::int64_t deadline) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    siginfo_t info{};
    const int waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if ((waited == 0 && info.si_pid == pid) || (waited < 0 && errno != EINTR)) {
      if (pidfd >= 0) ::close(pidfd);
      return true;
    }
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) break;
    if (pidfd >= 0) {
      pollfd wait{pidfd, POLLIN, 0};
      ::poll(&wait, 1, static_cast<int>(left));
    } else {
      ::usleep(2000);
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return false;
}

}  // namespace

ChildRun CChildGroup::Run(const std::vector<std::string>& argv, const ChildLimits& limits, int inheritedFd,
                          ChildInput input) {
  ChildRun run;
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return run;
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return run;
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return run;
  }
  const std::int64_t deadline = NowMs() + limits.timeoutMs;
  const pid_t parent = ::getpid();
  pid_t pid = -1;
  {
    // Registered under the same lock that Cancel takes, so no child starts
    // unseen while its owner stops.
    std::lock_guard lock(m_mutex);
    if (!m_bRefusing) pid = ::fork();
    if (pid == 0) BecomeChild(arguments.data(), pipeEnds[1], devNull, inheritedFd, input, limits, parent);
    if (pid > 0) m_cancelled[pid] = false;
  }
  ::close(pipeEnds[1]);
  ::close(devNull);
  if (pid < 0) {
    ::close(pipeEnds[0]);
    return run;
  }

  ChildResult collected = Collect(pipeEnds[0], deadline, limits.outputBytes, run.output);
  if (collected != ChildResult::Exited || !AwaitEnd(pid, deadline)) collected = ChildResult::TimedOut;
  // Not reaped yet, so the group is still its own: whatever it started
  // ends with it.
  KillGroup(pid);
  ::close(pipeEnds[0]);
  bool cancelled = false;
  {
    std::lock_guard lock(m_mutex);
    cancelled = m_cancelled[pid];
    m_cancelled.erase(pid);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (cancelled) {
    run.result = ChildResult::Cancelled;
  } else if (collected == ChildResult::TimedOut) {
    run.result = ChildResult::TimedOut;
  } else if (WIFEXITED(status)) {
    run.result = ChildResult::Exited;
    run.exitCode = WEXITSTATUS(status);
  } else {
    run.result = ChildResult::Killed;
  }
  return run;
}

void CChildGroup::Cancel() {
  std::lock_guard lock(m_mutex);
  m_bRefusing = true;
  for (auto& [pid, cancelled] : m_cancelled) {
    cancelled = true;
    KillGroup(pid);
  }
}

void CChildGroup::Resume() {
  std::lock_guard lock(m_mutex);
  m_bRefusing = false;
}

std::size_t CChildGroup::Running() const {
  std::lock_guard lock(m_mutex);
  return m_cancelled.size();
}

}  // namespace velto

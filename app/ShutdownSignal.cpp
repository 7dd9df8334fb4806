#include "app/ShutdownSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace velto {

namespace {

// Process-wide as signals are: a handler takes no argument, so the write
// end it wakes the waiting thread through has to be where it can find it.
int signalPipe = -1;

void OnShutdownSignal(int signal) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t written = write(signalPipe, &byte, 1);
  errno = saved;
}

}  // namespace

CShutdownSignal::~CShutdownSignal() {
  if (m_pipe[0] < 0) return;
  struct sigaction restore {};
  restore.sa_handler = SIG_DFL;
  sigaction(SIGINT, &restore, nullptr);
  sigaction(SIGTERM, &restore, nullptr);
  signalPipe = -1;
  close(m_pipe[0]);
  close(m_pipe[1]);
}

bool CShutdownSignal::Install() {
  if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  signalPipe = m_pipe[1];

  sigset_t both;
  sigemptyset(&both);
  sigaddset(&both, SIGINT);
  sigaddset(&both, SIGTERM);
  if (pthread_sigmask(SIG_BLOCK, &both, nullptr) != 0) return false;

  struct sigaction action {};
  action.sa_handler = OnShutdownSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

int CShutdownSignal::Wait(int timeoutMs) {
  sigset_t unblocked;
  pthread_sigmask(SIG_SETMASK, nullptr, &unblocked);
  sigdelset(&unblocked, SIGINT);
  sigdelset(&unblocked, SIGTERM);
  timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  for (;;) {
    pollfd fd{m_pipe[0], POLLIN, 0};
    // ppoll opens the signal mask only for the wait, so a signal that came
    // during start-up is pending here and delivered at once.
    int ready = ppoll(&fd, 1, timeoutMs < 0 ? nullptr : &limit, &unblocked);
    if (ready < 0 && errno != EINTR) return SIGTERM;
    unsigned char byte = 0;
    if (read(m_pipe[0], &byte, 1) == 1) return byte;
    // The handler's byte comes right after EINTR; the time runs on only
    // when nothing came.
    if (ready == 0) return 0;
  }
}

}  // namespace velto

/*
 * Signals threads through an eventfd counter: nonzero means set, zero means clear. Set adds one,
 * while Clear and an auto-reset Consume read the counter back to zero. Wait polls the descriptor,
 * then lets Consume decide whether this caller got the signal; since the descriptor is
 * non-blocking, the loser of a race gets EAGAIN instead of hanging in read.
 */
#include "platform/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace velto {

namespace {

// Milliseconds left until the deadline, for restarting an interrupted poll.
int Remaining(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

CEvent::CEvent(Reset mode) : m_mode(mode) {
  m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_fd < 0) m_nCreateError = errno;
}

CEvent::~CEvent() {
  if (m_fd >= 0) close(m_fd);
}

void CEvent::Set() {
  std::uint64_t one = 1;
  // The counter only saturates after 2^64-2 sets; a failed write means it is set.
  while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void CEvent::Clear() {
  std::uint64_t value;
  while (read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

bool CEvent::Consume() {
  if (m_mode == Reset::Manual) return true;
  std::uint64_t value;
  for (;;) {
    // One read takes the whole counter, so several sets before it release a single waiter.
    if (read(m_fd, &value, sizeof value) == sizeof value) return true;
    if (errno != EINTR) return false;  // EAGAIN: another waiter was first
  }
}

bool CEvent::IsSet() const {
  pollfd p{m_fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

bool CEvent::Wait(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    pollfd p{m_fd, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs < 0 ? -1 : Remaining(deadline));
    if (ready < 0 && errno != EINTR) return false;
    // Losing the signal to another waiter is no timeout, so the loop polls again for the time
    // left.
    if (ready > 0 && Consume()) return true;
    if (ready == 0 && timeoutMs >= 0) return false;
    if (timeoutMs >= 0 && Remaining(deadline) == 0) return false;
  }
}

}  // namespace velto

#include "server/ParkedThread.h"

#include <sched.h>

#include <cerrno>
#include <ctime>

#include "platform/ClockDeadline.h"

namespace velto {

namespace {

// Under a stream of new connections the next one comes within microseconds.
// Watching for it that long spares the hand-over a wake-up, which costs the
// accept thread more than the rest of the connection. Only the threads
// parked last watch, as they are handed the next connections; the others
// sleep at once, so watching never takes more than a few processors.
constexpr long kWatchMicroseconds = 100;
constexpr unsigned kWatchingThreads = 4;

long MicrosecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000L;
}

}  // namespace

CParkedThread::CParkedThread() { sem_init(&m_wake, 0, 0); }

CParkedThread::~CParkedThread() { sem_destroy(&m_wake); }

void CParkedThread::Hand(ClientStartBlock* block) {
  m_pNext = block;  // published by the semaphore
  sem_post(&m_wake);
}

bool CParkedThread::Await(int timeoutMs, ClientStartBlock*& block) {
  if (!Spin()) {
    const timespec deadline = ClockDeadline(CLOCK_MONOTONIC, timeoutMs);
    for (;;) {
      int rc = timeoutMs < 0 ? sem_wait(&m_wake) : sem_clockwait(&m_wake, CLOCK_MONOTONIC, &deadline);
      if (rc == 0) break;
      if (errno != EINTR) return false;
    }
  }
  block = m_pNext;
  return true;
}

bool CParkedThread::Spin() {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (m_pLastParked && m_pLastParked->load(std::memory_order_relaxed) - m_nParkedAs >= kWatchingThreads)
      return false;
    for (int i = 0; i < 16; ++i) {
      if (sem_trywait(&m_wake) == 0) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    // A thread waiting for this processor, the accept thread above all,
    // goes first: watching must never delay the hand-over it waits for.
    sched_yield();
    if (MicrosecondsSince(start) >= kWatchMicroseconds) return false;
  }
}

}  // namespace velto

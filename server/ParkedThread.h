#pragma once
// A connection thread between two connections, waiting in the server's park
// for AddClient to hand it the next one. Shared by the thread and the park,
// so the one who hands over may still touch it after the thread has left.

#include <semaphore.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "platform/Thread.h"

namespace velto {

struct ClientStartBlock;

class CParkedThread {
 public:
  // A semaphore rather than a condition variable: handing over is one
  // atomic step and at most one wake-up, and the accept thread that hands
  // over never waits.
  CParkedThread() { sem_init(&m_wake, 0, 0); }
  ~CParkedThread() { sem_destroy(&m_wake); }
  CParkedThread(const CParkedThread&) = delete;
  CParkedThread& operator=(const CParkedThread&) = delete;

  // Wakes the thread with its next connection; null tells it to end.
  void Hand(ClientStartBlock* block) {
    m_pNext = block;
    sem_post(&m_wake);
  }

  // True and the handed block (maybe null) when one came within timeoutMs;
  // timeoutMs < 0 waits without limit.
  bool Await(int timeoutMs, ClientStartBlock*& block) {
    if (Spin()) {
      block = m_pNext;
      return true;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
      int rc = timeoutMs < 0 ? sem_wait(&m_wake) : sem_clockwait(&m_wake, CLOCK_MONOTONIC, &deadline);
      if (rc == 0) break;
      if (errno != EINTR) return false;
    }
    block = m_pNext;
    return true;
  }

  std::shared_ptr<CThread> m_thread;  // the handle the helper thread joins at the end

 private:
  // Under a stream of new connections the next one comes within
  // microseconds: watching for it that long spares the hand-over a wake-up,
  // which costs the accept thread more than the rest of the connection.
  bool Spin() {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      for (int i = 0; i < 64; ++i) {
        if (sem_trywait(&m_wake) == 0) return true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      }
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      long spent = (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000L;
      if (spent >= kSpinMicroseconds) return false;
    }
  }

  static constexpr long kSpinMicroseconds = 100;

  sem_t m_wake;
  ClientStartBlock* m_pNext = nullptr;
};

}  // namespace velto

#pragma once
// A connection thread between two connections, waiting in the server's park
// for AddClient to hand it the next one. Shared by the thread and the park,
// so the one who hands over may still touch it after the thread has left.

#include <semaphore.h>

#include <atomic>
#include <memory>

#include "platform/Thread.h"

namespace velto {

struct ClientStartBlock;

class CParkedThread {
 public:
  // A semaphore rather than a condition variable: handing over is one
  // atomic step and at most one wake-up, and the accept thread that hands
  // over never waits.
  CParkedThread();
  ~CParkedThread();
  CParkedThread(const CParkedThread&) = delete;
  CParkedThread& operator=(const CParkedThread&) = delete;

  // Wakes the thread with its next connection; null tells it to end.
  void Hand(ClientStartBlock* block);
  // True and the handed block (maybe null) when one came within timeoutMs;
  // timeoutMs < 0 waits without limit.
  bool Await(int timeoutMs, ClientStartBlock*& block);

  std::shared_ptr<CThread> m_thread;  // the handle the helper thread joins at the end
  // Set when the thread parks: its place in the order of parking, and the
  // park's latest place, so it can tell how many parked after it.
  unsigned m_nParkedAs = 0;
  const std::atomic<unsigned>* m_pLastParked = nullptr;

 private:
  bool Spin();

  sem_t m_wake;
  ClientStartBlock* m_pNext = nullptr;
};

}  // namespace velto

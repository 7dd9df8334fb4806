#pragma once
// Threads started with an explicit stack size and joined with a time limit.
// Connection threads use a small stack so that thousands of them fit.

#include <cstddef>
#include <functional>
#include <pthread.h>

namespace velto {

constexpr unsigned kThreadExitCode = 4660;
constexpr std::size_t kSmallStack = 256 * 1024;

class CThread {
 public:
  CThread() = default;
  ~CThread();  // joins a thread that was never joined
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;
  CThread(CThread&& other) noexcept;
  CThread& operator=(CThread&& other) noexcept;

  // Starts fn on a new thread; stackSize 0 takes the system default.
  // Returns false (errno set) when the thread cannot be created.
  bool Start(std::function<unsigned()> fn, std::size_t stackSize = 0);
  // Waits up to timeoutMs (-1: no limit) for the thread to end.
  bool Join(int timeoutMs = -1);
  bool IsStarted() const { return m_started; }
  unsigned long Id() const { return m_id; }
  unsigned ExitCode() const { return m_exitCode; }

 private:
  pthread_t m_thread{};
  bool m_started = false;
  unsigned long m_id = 0;
  unsigned m_exitCode = 0;
};

// The calling thread's id as used by CThread::Id().
unsigned long CurrentThreadId();

// Lets the calling thread, once woken, wait for the running thread's turn
// to end instead of preempting it (the batch policy; its share of the
// processors stays the same). For threads woken once per small job, whose
// forced switches cost more than the job. False when the system refuses;
// the thread then keeps the normal policy.
bool PreferBatchScheduling();

}  // namespace velto

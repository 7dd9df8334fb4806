/*
 * Runs queued closures on a fixed set of threads: Submit appends under m_cs and wakes one thread,
 * Work takes from the front and runs the closure outside the lock, and Stop joins the threads once
 * the queue has run dry.
 */
#include "server/WorkerPool.h"

#include <algorithm>
#include <cerrno>

#include "http/ServerLimits.h"
#include "server/ServerLog.h"

namespace velto {

CWorkerPool::~CWorkerPool() { Stop(); }

bool CWorkerPool::Start(std::size_t threads, std::size_t queueLimit) {
  {
    std::lock_guard lock(m_cs);
    m_bStopping = false;
    m_nQueueLimit = queueLimit;
  }
  m_threads.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    CThread thread;
    if (!thread.Start([this] { return Work(); })) {
      const int error = errno;
      m_log.Log(LogLevel::kError, "pthread_create(...) failure, WorkerPool: %d (%s)", error, ErrnoText(error));
      // The pool runs on with the threads it got; only none at all fails Start.
      break;
    }
    m_threads.push_back(std::move(thread));
  }
  return !m_threads.empty();
}

bool CWorkerPool::Submit(std::function<void()> work) {
  {
    std::lock_guard lock(m_cs);
    if (m_bStopping || m_threads.empty() || m_queue.size() >= m_nQueueLimit) return false;
    m_queue.push_back(std::move(work));
  }
  m_queued.notify_one();
  return true;
}

void CWorkerPool::Stop() {
  {
    std::lock_guard lock(m_cs);
    m_bStopping = true;
  }
  m_queued.notify_all();
  for (CThread& thread : m_threads) thread.Join();
  m_threads.clear();
}

unsigned CWorkerPool::Work() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(m_cs);
      m_queued.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
      // Woken with an empty queue means stopping; while work is left, a stopping thread still
      // takes it.
      if (m_queue.empty()) return kThreadExitCode;
      work = std::move(m_queue.front());
      m_queue.pop_front();
    }
    work();
  }
}

// 4 processors give 8 before the bounds apply, and 0 gives kMinWorkers.
std::size_t WorkerCount(unsigned processors) {
  return std::clamp<std::size_t>(std::size_t{2} * processors, kMinWorkers, kMaxWorkers);
}

}  // namespace velto

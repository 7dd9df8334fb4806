#pragma once
// A fixed number of threads for the requests that may block (folders that
// make thumbnails, sorts by date taken, a ZIP's set-up, search, catalogue
// writes, sign-in checks, media helpers), beside the loops that only read,
// parse and send. Work waits in a bounded queue; past it, Submit refuses,
// and the loop answers at once instead of letting the queue grow.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Thread.h"
#include "server/ServerLog.h"

namespace velto {

class CWorkerPool {
 public:
  explicit CWorkerPool(CServerLog& log) : m_log(log) {}
  ~CWorkerPool();  // stops a running pool first
  CWorkerPool(const CWorkerPool&) = delete;
  CWorkerPool& operator=(const CWorkerPool&) = delete;

  // Starts threads workers on full-sized stacks (decoders need them); false
  // when not one could be had. queueLimit bounds the work not yet taken.
  bool Start(std::size_t threads, std::size_t queueLimit);
  // False when the queue is full or the pool is not running: the caller
  // answers the request itself.
  bool Submit(std::function<void()> work);
  // Runs the work still queued, then ends and joins every thread.
  void Stop();

  std::size_t ThreadCount() const { return m_threads.size(); }
  // The work waiting for a thread.
  std::size_t Queued() const {
    std::lock_guard lock(m_cs);
    return m_queue.size();
  }

 private:
  unsigned Work();

  CServerLog& m_log;
  mutable std::mutex m_cs;  // the queue and m_bStopping
  std::condition_variable m_queued;
  std::deque<std::function<void()>> m_queue;
  std::size_t m_nQueueLimit = 0;
  bool m_bStopping = false;
  std::vector<CThread> m_threads;  // fixed between Start and Stop
};

// Workers for this machine: two a core, as many wait on disks, children or
// the decode budget's slots (one a core) rather than compute, within the
// engine's bounds.
std::size_t WorkerCount(unsigned processors);

}  // namespace velto

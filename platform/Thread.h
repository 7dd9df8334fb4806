#pragma once
// Threads started with an explicit stack size and joined with a time limit.
// The loops' threads take a small stack: they only parse and send, and
// never run a page, which is the workers' (on full-sized stacks).

#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <new>
#include <memory>
#include <type_traits>
#include <utility>

namespace velto {

constexpr unsigned kThreadExitCode = 4660;
constexpr std::size_t kSmallStack = 256 * 1024;

// What a thread runs: any callable, kept by the thread alone, so it may own
// what it was handed (a std::unique_ptr) and need not be copyable.
class CThreadProcedure {
 public:
  virtual ~CThreadProcedure() = default;
  virtual unsigned Run() = 0;
};

template <typename Fn>
class CThreadProcedureOf final : public CThreadProcedure {
 public:
  explicit CThreadProcedureOf(Fn fn) : m_fn(std::move(fn)) {}
  unsigned Run() override { return m_fn(); }

 private:
  Fn m_fn;
};

class CThread {
 public:
  CThread() = default;
  ~CThread();  // joins a thread that was never joined
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;
  CThread(CThread&& other) noexcept;
  CThread& operator=(CThread&& other) noexcept;

  // Starts fn on a new thread; stackSize 0 takes the system default.
  // Returns false (errno set to pthread_create's error) when the thread
  // cannot be created; fn, and whatever it owns, is then destroyed here.
  template <typename Fn>
  bool Start(Fn fn, std::size_t stackSize = 0) {
    static_assert(std::is_invocable_r_v<unsigned, Fn&>, "a thread procedure returns its exit code");
    std::unique_ptr<CThreadProcedure> procedure;
    try {
      procedure = std::make_unique<CThreadProcedureOf<Fn>>(std::move(fn));
    } catch (const std::bad_alloc&) {
      errno = ENOMEM;
      return false;
    }
    return StartProcedure(std::move(procedure), stackSize);
  }
  // Waits up to timeoutMs (-1: no limit) for the thread to end.
  bool Join(int timeoutMs = -1);
  unsigned long Id() const { return m_id; }
  unsigned ExitCode() const { return m_exitCode; }

 private:
  bool StartProcedure(std::unique_ptr<CThreadProcedure> procedure, std::size_t stackSize);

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

// Puts the calling thread, and every thread and process it starts from
// now on, at idle priority: the idle scheduling policy, the weakest nice
// value and the idle I/O class. It runs only on processors and disks
// nothing else wants. There is no way back for an unprivileged thread.
// False when the system refused one of the three.
bool LowerToIdlePriority();

}  // namespace velto

#include "platform/Thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>

#include "platform/ClockDeadline.h"

namespace velto {

namespace {

// Process-wide as thread ids are: no two threads of the process, whoever
// started them, share a number.
std::atomic<unsigned long> nextThreadId{1};
thread_local unsigned long t_threadId = 0;

struct StartRecord {
  std::unique_ptr<CThreadProcedure> procedure;
  unsigned long id;
};

void* Trampoline(void* arg) {
  // Taking ownership first means the procedure is destroyed on this thread, even when Run throws;
  // the exit code is then 0.
  std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(arg));
  t_threadId = record->id;
  // No exception may leave a thread (it would end the process); a procedure
  // that has its own clean-up catches first.
  unsigned code = 0;
  try {
    code = record->procedure->Run();
  } catch (...) {
  }
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(code));
}

}  // namespace

unsigned long CurrentThreadId() {
  if (t_threadId == 0) t_threadId = nextThreadId++;
  return t_threadId;
}

bool PreferBatchScheduling() {
  sched_param none{};
  return pthread_setschedparam(pthread_self(), SCHED_BATCH, &none) == 0;
}

bool LowerToIdlePriority() {
  sched_param none{};
  const bool idle = pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) == 0;
  // The nice value and the I/O class belong to the thread on Linux, named
  // by its own id (who 0 would be the same thread).
  const bool nice = setpriority(PRIO_PROCESS, 0, 19) == 0;
  constexpr int kWhoProcess = 1;  // IOPRIO_WHO_PROCESS: a thread's id
  constexpr int kClassIdle = 3;   // IOPRIO_CLASS_IDLE
  constexpr int kClassShift = 13;
  const bool io = ::syscall(SYS_ioprio_set, kWhoProcess, 0, kClassIdle << kClassShift) == 0;
  return idle && nice && io;
}

CThread::~CThread() {
  // Waits without limit, so the procedure must be able to end by itself or have been told to stop.
  if (m_started) Join(-1);
}

CThread::CThread(CThread&& other) noexcept
    : m_thread(other.m_thread), m_started(other.m_started), m_id(other.m_id), m_exitCode(other.m_exitCode) {
  other.m_started = false;
}

CThread& CThread::operator=(CThread&& other) noexcept {
  if (this != &other) {
    if (m_started) Join(-1);
    m_thread = other.m_thread;
    m_started = other.m_started;
    m_id = other.m_id;
    m_exitCode = other.m_exitCode;
    other.m_started = false;
  }
  return *this;
}

bool CThread::StartProcedure(std::unique_ptr<CThreadProcedure> procedure, std::size_t stackSize) {
  if (m_started) {
    errno = EBUSY;
    return false;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stackSize > 0) {
    int rc = pthread_attr_setstacksize(&attr, stackSize);
    if (rc != 0) {
      pthread_attr_destroy(&attr);
      errno = rc;
      return false;
    }
  }
  unsigned long id = nextThreadId++;
  std::unique_ptr<StartRecord> record;
  try {
    record = std::make_unique<StartRecord>(StartRecord{std::move(procedure), id});
  } catch (const std::bad_alloc&) {
    pthread_attr_destroy(&attr);
    errno = ENOMEM;
    return false;
  }
  int rc = pthread_create(&m_thread, &attr, Trampoline, record.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    errno = rc;
    return false;
  }
  record.release();  // the new thread owns it now
  m_started = true;
  m_id = id;
  return true;
}

bool CThread::Join(int timeoutMs) {
  if (!m_started) return true;
  void* result = nullptr;
  int rc;
  if (timeoutMs < 0) {
    rc = pthread_join(m_thread, &result);
  } else {
    // pthread_timedjoin_np takes an absolute time on the realtime clock, not a duration.
    const timespec deadline = ClockDeadline(CLOCK_REALTIME, timeoutMs);
    rc = pthread_timedjoin_np(m_thread, &result, &deadline);
  }
  // After a timeout m_started stays true, so Join can be called again.
  if (rc != 0) {
    errno = rc;
    return false;
  }
  m_started = false;
  m_exitCode = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(result));
  return true;
}

}  // namespace velto

#include "gallery/media/DecodeService.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/Thread.h"

namespace velto {

namespace {

// How often a thread for work done ahead looks whether the requests have
// ended: they never take its lock to tell it.
constexpr std::chrono::milliseconds kAheadPoll{20};

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

std::size_t AheadBytes(const DecodeServiceOptions& options) {
  if (options.aheadBytes) return options.aheadBytes;
  const unsigned threads = options.aheadThreads ? options.aheadThreads : Cores();
  return std::max(kAheadDecodeBudget, kAheadDecodeBytesPerThread * threads);
}

}  // namespace

// One caller's works: how many have not ended yet.
struct CDecodeService::Batch {
  std::size_t left = 0;
};

CDecodeService::CDecodeService(DecodeServiceOptions options)
    : m_options(options),
      m_requestBudget(options.requestBytes, options.requestThreads ? options.requestThreads : Cores()),
      m_aheadBudget(AheadBytes(options), options.aheadThreads ? options.aheadThreads : Cores()) {
  if (m_options.requestThreads == 0) m_options.requestThreads = Cores();
  // Idle priority takes only the processor nobody else wants, so every
  // core may warm; their memory is the ahead budget's, however many.
  if (m_options.aheadThreads == 0) m_options.aheadThreads = Cores();
}

CDecodeService::~CDecodeService() {
  {
    std::lock_guard lock(m_requestMutex);
    m_bStopping = true;
  }
  m_requestChanged.notify_all();
  {
    std::lock_guard lock(m_aheadMutex);
    m_ahead.clear();
  }
  m_aheadChanged.notify_all();
  for (std::thread& thread : m_requestThreads) thread.join();
  for (std::thread& thread : m_aheadThreads) thread.join();
}

bool CDecodeService::StartRequests() {
  if (m_bRequestsStarted) return !m_requestThreads.empty();
  m_bRequestsStarted = true;
  for (unsigned i = 0; i < m_options.requestThreads; ++i) {
    try {
      m_requestThreads.emplace_back([this] { ServeRequests(); });
    } catch (const std::system_error&) {
      break;  // a smaller pool
    }
  }
  return !m_requestThreads.empty();
}

void CDecodeService::Request(const std::vector<Work>& works) {
  if (works.empty()) return;
  Batch batch{works.size()};
  m_nRequestsPending += works.size();
  {
    std::unique_lock lock(m_requestMutex);
    if (StartRequests()) {
      for (const Work& work : works) m_asked.push_back({&work, &batch});
      m_requestChanged.notify_all();
      m_requestChanged.wait(lock, [&] { return batch.left == 0; });
      return;
    }
  }
  const DecodeContext context{m_requestBudget, m_requestChildren, m_failures, m_options.videoTimeLimitMs};
  for (const Work& work : works) {
    work(context);
    // Counted done before it stops holding work ahead back, so a reader who
    // sees work ahead start again sees every request before it done.
    ++m_nRequestsDone;
    --m_nRequestsPending;
  }
}

void CDecodeService::ServeRequests() {
  pthread_setname_np(pthread_self(), "velto-decode");
  const DecodeContext context{m_requestBudget, m_requestChildren, m_failures, m_options.videoTimeLimitMs};
  std::unique_lock lock(m_requestMutex);
  for (;;) {
    m_requestChanged.wait(lock, [this] { return m_bStopping || !m_asked.empty(); });
    if (m_asked.empty()) return;
    const Asked asked = m_asked.front();
    m_asked.pop_front();
    lock.unlock();
    (*asked.work)(context);
    ++m_nRequestsDone;
    --m_nRequestsPending;
    lock.lock();
    // Only the last of a batch wakes its caller, and the other waiters.
    if (--asked.batch->left == 0) m_requestChanged.notify_all();
  }
}

bool CDecodeService::StartAhead() {
  std::lock_guard lock(m_aheadMutex);
  if (m_bAheadStarted) return !m_aheadThreads.empty();
  m_bAheadStarted = true;
  for (unsigned i = 0; i < m_options.aheadThreads; ++i) {
    try {
      // Made here, at the caller's priority, before its thread lowers its own.
      auto helper = std::make_unique<CLibraryHelper>();
      CLibraryHelper& its = *helper;
      m_helpers.push_back(std::move(helper));
      m_aheadThreads.emplace_back([this, &its] { ServeAhead(its); });
    } catch (const std::system_error&) {
      break;
    }
  }
  return !m_aheadThreads.empty();
}

bool CDecodeService::Ahead(const void* owner, Work work) {
  {
    std::lock_guard lock(m_aheadMutex);
    if (m_aheadThreads.empty() || m_bStopping) return false;
    m_ahead.push_back({owner, std::move(work)});
  }
  m_aheadChanged.notify_one();
  return true;
}

std::size_t CDecodeService::DropAhead(const void* owner) {
  std::lock_guard lock(m_aheadMutex);
  const std::size_t before = m_ahead.size();
  std::erase_if(m_ahead, [&](const AheadWork& queued) { return queued.owner == owner; });
  return before - m_ahead.size();
}

void CDecodeService::AwaitAhead(const void* owner) {
  std::unique_lock lock(m_aheadMutex);
  m_aheadChanged.wait(
      lock, [&] { return std::find(m_aheadRunning.begin(), m_aheadRunning.end(), owner) == m_aheadRunning.end(); });
}

void CDecodeService::ServeAhead(CLibraryHelper& helper) {
  pthread_setname_np(pthread_self(), "velto-ahead");
  LowerToIdlePriority();
  const DecodeContext context{m_aheadBudget, m_aheadChildren, m_failures, m_options.videoTimeLimitMs,
                              helper.Started() ? &helper : nullptr};
  std::unique_lock lock(m_aheadMutex);
  for (;;) {
    while (!m_bStopping && (m_ahead.empty() || m_nRequestsPending.load() != 0)) {
      if (m_ahead.empty()) {
        m_aheadChanged.wait(lock);
      } else {
        m_aheadChanged.wait_for(lock, kAheadPoll);
      }
    }
    if (m_bStopping) return;
    AheadWork taken = std::move(m_ahead.front());
    m_ahead.pop_front();
    m_aheadRunning.push_back(taken.owner);
    ++m_nAheadStarted;
    lock.unlock();
    taken.work(context);
    taken.work = nullptr;  // what it holds goes before the owner may
    lock.lock();
    m_aheadRunning.erase(std::find(m_aheadRunning.begin(), m_aheadRunning.end(), taken.owner));
    ++m_nAheadDone;
    m_aheadChanged.notify_all();
  }
}

DecodeCounts CDecodeService::Counts() const {
  return {m_nRequestsDone.load(), m_nAheadStarted.load(), m_nAheadDone.load()};
}

std::size_t CDecodeService::ThreadCount() const {
  std::scoped_lock lock(m_requestMutex, m_aheadMutex);
  std::size_t helpers = 0;
  for (const auto& helper : m_helpers) helpers += helper->Started();
  return m_requestThreads.size() + m_aheadThreads.size() + helpers;
}

}  // namespace velto

/*
 * Runs calls on a thread of its own while the caller waits. Run posts the call's address, and
 * Serve picks it up, runs it with the mutex released and reports the end through the same
 * condition variable.
 */
#include "gallery/media/LibraryHelper.h"

#include <pthread.h>

#include <system_error>

namespace velto {

CLibraryHelper::CLibraryHelper() {
  try {
    m_thread = std::thread([this] {
      pthread_setname_np(pthread_self(), "velto-saves");
      Serve();
    });
  } catch (const std::system_error&) {
  }
}

CLibraryHelper::~CLibraryHelper() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard lock(m_mutex);
    m_bQuit = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void CLibraryHelper::Run(const std::function<void()>& call) {
  if (!Started()) return call();
  std::unique_lock lock(m_mutex);
  // The address alone is enough, because the caller stays in the wait below until the call has
  // ended.
  m_pCall = &call;
  m_bDone = false;
  m_changed.notify_all();
  m_changed.wait(lock, [this] { return m_bDone; });
}

void CLibraryHelper::Serve() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_bQuit || m_pCall != nullptr; });
    // Reached without a call only when quitting, so a call already posted still runs first.
    if (m_pCall == nullptr) return;
    const std::function<void()>* call = m_pCall;
    lock.unlock();
    (*call)();
    lock.lock();
    m_pCall = nullptr;
    m_bDone = true;
    m_changed.notify_all();
  }
}

void RunLibraryCall(CLibraryHelper* helper, const std::function<void()>& call) {
  if (helper) return helper->Run(call);
  call();
}

}  // namespace velto

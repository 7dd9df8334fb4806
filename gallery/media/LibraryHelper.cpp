#include "gallery/media/LibraryHelper.h"

#include <system_error>

namespace velto {

namespace {

thread_local CLibraryHelper* tl_pHelper = nullptr;

}  // namespace

CLibraryHelper::CLibraryHelper() {
  try {
    m_thread = std::thread([this] { Serve(); });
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

void CLibraryHelper::Install(CLibraryHelper* helper) { tl_pHelper = helper; }

void CLibraryHelper::Run(const std::function<void()>& call) {
  if (!Started()) return call();
  std::unique_lock lock(m_mutex);
  m_pCall = &call;
  m_bDone = false;
  m_changed.notify_all();
  m_changed.wait(lock, [this] { return m_bDone; });
}

void CLibraryHelper::Serve() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_bQuit || m_pCall != nullptr; });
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

void RunLibraryCall(const std::function<void()>& call) {
  if (tl_pHelper) return tl_pHelper->Run(call);
  call();
}

}  // namespace velto

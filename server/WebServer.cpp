#include "server/WebServer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/DescriptorLimit.h"
#include "server/ClientStartBlock.h"
#include "server/ParkedThread.h"

namespace velto {

namespace {

constexpr int kStartupTimeoutMs = 30000;
constexpr int kStopWaitMs = 1000;
constexpr int kClientPollMs = 100;

}  // namespace

CWebServer::CWebServer(CRequestHandler& handler) : m_handler(handler) {}

CWebServer::~CWebServer() {
  if (m_bRunning) Shutdown();
}

void CWebServer::SetAddress(const sockaddr* address, socklen_t length, int family, int socketType, int protocol) {
  m_addressLength = std::min<socklen_t>(length, sizeof m_address);
  std::memcpy(&m_address, address, m_addressLength);
  m_addressFamily = family;
  m_socketType = socketType;
  m_protocol = protocol;
}

RunResult CWebServer::Run(int port, unsigned idleTimeoutMs) {
  if (m_bRunning) return RunResult::kAlreadyRunning;
  m_nPort = port;
  m_nIdleTimeout = idleTimeoutMs;
  m_bStartFailed = false;
  m_caps.Configure(m_limits, RaiseDescriptorLimit());
  {
    std::lock_guard lock(m_csClients);
    m_bStopping = false;
  }
  // Made here rather than on the accept thread: Run must be able to set it
  // to stop a half-started server.
  m_hShutdownEvent = std::make_unique<CEvent>(CEvent::Reset::Manual);
  m_hStartupEvent = std::make_unique<CEvent>(CEvent::Reset::Auto);
  m_hStartupEvent->Clear();

  if (!LaunchAndAwait(m_hAcceptThread, &CWebServer::AcceptThread, "pthread_create(...) failure, for Launch Thread, Run: %d (%s)",
                      "Unable to get response from Accept Thread withing specified Timeout ->, Run: %d"))
    return RunResult::kStartFailed;
  if (m_bStartFailed) {
    m_hAcceptThread.Join();  // it has already cleaned up and ends by itself
    m_hStartupEvent.reset();
    return RunResult::kStartFailed;
  }
  m_hStartupEvent->Clear();
  if (!LaunchAndAwait(m_hHelperThread, &CWebServer::HelperThread, "pthread_create(...) failure, for Helper Thread, Run: %d (%s)",
                      "Unable to get response from Helper Thread within specified Timeout ->, Run: %d"))
    return RunResult::kStartFailed;
  m_hStartupEvent.reset();
  m_bRunning = true;
  return RunResult::kRunning;
}

// Starts one of the two server threads and waits for its hand-shake. When
// either fails, whatever already runs is stopped before Run returns 0, so
// no thread outlives the object.
bool CWebServer::LaunchAndAwait(CThread& thread, unsigned (CWebServer::*procedure)(), const char* startFailure,
                                const char* noAnswer) {
  bool started = thread.Start([this, procedure] { return (this->*procedure)(); });
  if (started && m_hStartupEvent->Wait(kStartupTimeoutMs)) return true;
  if (started) {
    CServerLog::Log(LogLevel::kError, noAnswer, kStartupTimeoutMs);
  } else {
    const int error = errno;
    CServerLog::Log(LogLevel::kError, startFailure, error, ErrnoText(error));
  }
  StopThreads();
  m_hStartupEvent.reset();
  return false;
}

int CWebServer::Shutdown() {
  if (!m_bRunning) return 0;
  StopThreads();
  m_bRunning = false;
  return 1;
}

void CWebServer::StopThreads() {
  m_hShutdownEvent->Set();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMs);
  bool acceptEnded = m_hAcceptThread.Join(kStopWaitMs);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  bool helperEnded = m_hHelperThread.Join(static_cast<int>(std::max<long long>(0, left.count())));
  if (!acceptEnded || !helperEnded) {
    // Nothing is terminated by force: the threads see the event and end.
    CServerLog::Log(LogLevel::kError, "pthread_timedjoin_np(...) timed out, Shutdown");
    m_hAcceptThread.Join();
    m_hHelperThread.Join();
  }

  // Every connection thread also waits on the shutdown event and ends
  // through RemoveClient; parked ones are told to end.
  EndParkedThreads();
  while (ClientCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(kClientPollMs));
  ReapFinished(-1);
}

AddResult CWebServer::AddClient(int socket, const std::string& clientAddress) {
  const std::string address = clientAddress.substr(0, 254);
  const bool local = m_handler.IsLocalClient(address);
  // Past a cap the connection is closed at once, before it costs a thread.
  if (!m_caps.Admit(address, local)) {
    close(socket);
    return AddResult::kRefused;
  }
  // Everything is allocated before a thread gets the block, so a failed
  // allocation leaves nothing half registered and the server goes on. The
  // connection object is made by the thread that uses it, so its buffers
  // come from that thread's heap and go back there.
  std::unique_ptr<ClientStartBlock> block;
  try {
    block = std::make_unique<ClientStartBlock>();
    block->server = this;
    block->socket = socket;
    block->clientAddress = address;
    block->local = local;
  } catch (const std::exception&) {
    CServerLog::Log(LogLevel::kError, "Out of memory for a connection, AddClient: %d (%s)", ENOMEM, ErrnoText(ENOMEM));
    close(socket);
    m_caps.Release(address, local);
    return AddResult::kNotServed;
  }

  std::unique_lock lock(m_csClients);
  bool registered = false;
  try {
    if (!m_parked.empty()) {
      // The entry is there before the thread can look for it; the wake-up
      // itself needs no lock, so connection threads ending meanwhile do not
      // wait for it.
      block->entry = m_clients.insert(m_clients.end(), ClientEntry{m_parked.back()->m_thread, 0});
      std::shared_ptr<CParkedThread> parked = std::move(m_parked.back());
      m_parked.pop_back();
      block->entry->id = parked->m_thread->Id();
      lock.unlock();
      parked->Hand(block.release());
      return AddResult::kServing;
    }

    auto thread = std::make_shared<CThread>();
    // Started under the lock, so that a thread that ends at once still finds
    // its own entry in RemoveClient; the entry is made first, so the thread
    // finds its place in the block.
    const auto entry = m_clients.insert(m_clients.end(), ClientEntry{thread, 0});
    block->entry = entry;
    registered = true;
    ClientStartBlock* handed = block.get();
    if (thread->Start([this, handed] { return ClientThread(handed); }, kSmallStack)) {
      // The thread owns the block now and may already have freed it; the
      // entry stays until the lock is let go.
      block.release();
      entry->id = thread->Id();
      return AddResult::kServing;
    }
    const int error = errno;
    CServerLog::Log(LogLevel::kError, "pthread_create(...) failure, AddClient: %d (%s)", error, ErrnoText(error));
  } catch (const std::exception&) {
    CServerLog::Log(LogLevel::kError, "Out of memory for a connection, AddClient: %d (%s)", ENOMEM, ErrnoText(ENOMEM));
  }
  if (registered) m_clients.erase(block->entry);
  close(socket);  // the connection is not served
  m_caps.Release(address, local);
  return AddResult::kNotServed;
}

bool CWebServer::RemoveClient(ClientStartBlock* block, unsigned long threadId,
                              std::shared_ptr<CParkedThread>& parking) {
  close(block->socket);
  m_caps.Release(block->clientAddress, block->local);
  auto entry = block->entry;
  // Only this thread ever touched the block and its connection: freeing them
  // needs no lock, so the accept thread does not wait meanwhile.
  delete block;  // the connection, its request and the file it was sending
  // Made before the lock: when it cannot be had, this thread ends instead.
  if (!parking) {
    try {
      parking = std::make_shared<CParkedThread>();
    } catch (const std::exception&) {
    }
  }

  std::lock_guard lock(m_csClients);
  if (entry->id != threadId)
    entry = std::find_if(m_clients.begin(), m_clients.end(),
                         [threadId](const ClientEntry& e) { return e.id == threadId; });
  if (entry == m_clients.end()) {
    CServerLog::Log(LogLevel::kError, "Thread not found in the list, ClientThread");
    return false;
  }
  std::shared_ptr<CThread> thread = std::move(entry->thread);
  m_clients.erase(entry);
  if (!parking || m_bStopping || m_parked.size() >= kMaxParkedThreads) {
    Retire(std::move(thread));
    return false;
  }
  try {
    m_parked.push_back(parking);
  } catch (const std::exception&) {
    Retire(std::move(thread));
    return false;
  }
  parking->m_thread = std::move(thread);
  parking->m_nParkedAs = m_nLastParked.fetch_add(1, std::memory_order_relaxed) + 1;
  parking->m_pLastParked = &m_nLastParked;
  return true;
}

void CWebServer::Retire(std::shared_ptr<CThread> handle) {
  std::lock_guard<std::mutex> finishedLock(m_csFinished);
  m_finished.push_back(std::move(handle));
}

std::size_t CWebServer::ClientCount() {
  std::lock_guard lock(m_csClients);
  return m_clients.size();
}

std::size_t CWebServer::ParkedCount() {
  std::lock_guard lock(m_csClients);
  return m_parked.size();
}

}  // namespace velto

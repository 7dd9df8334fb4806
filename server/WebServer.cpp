#include "server/WebServer.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "http/ServerLimits.h"
#include "platform/DescriptorLimit.h"
#include "server/LoopEntry.h"
#include "server/SteadyNanoseconds.h"

namespace velto {

CWebServer::CWebServer(CRequestHandler& handler, CServerLog& log)
    : m_handler(handler), m_pOpenFiles(handler.OpenFiles()), m_log(log), m_workers(log), m_caps(log) {}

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
  m_bStopping = false;
  m_caps.Configure(m_limits, RaiseDescriptorLimit());
  // Made here rather than on the accept thread: Run must be able to set it
  // to stop a half-started server.
  m_shutdownEvent = std::make_unique<CEvent>(CEvent::Reset::Manual);
  m_hStartupEvent = std::make_unique<CEvent>(CEvent::Reset::Auto);
  m_hStartupEvent->Clear();
  if (!OpenLoops()) return RunResult::kStartFailed;
  const std::size_t workers =
      m_limits.workers ? m_limits.workers : velto::WorkerCount(std::thread::hardware_concurrency());
  if (!m_workers.Start(workers, m_limits.workQueue)) {
    StopLoops();
    return RunResult::kStartFailed;
  }

  if (!LaunchAndAwait(m_hAcceptThread, &CWebServer::AcceptThread,
                      "pthread_create(...) failure, for Launch Thread, Run: %d (%s)",
                      "Unable to get response from Accept Thread withing specified Timeout ->, Run: %d"))
    return RunResult::kStartFailed;
  if (m_bStartFailed) {
    m_hAcceptThread.Join();  // it has already cleaned up and ends by itself
    StopThreads();
    m_hStartupEvent.reset();
    return RunResult::kStartFailed;
  }
  m_hStartupEvent->Clear();
  if (!LaunchAndAwait(m_hHelperThread, &CWebServer::HelperThread,
                      "pthread_create(...) failure, for Helper Thread, Run: %d (%s)",
                      "Unable to get response from Helper Thread within specified Timeout ->, Run: %d"))
    return RunResult::kStartFailed;
  m_hStartupEvent.reset();
  m_bRunning = true;
  return RunResult::kRunning;
}

// A loop a processor, each with its set; the stop event is in every set,
// and each loop's answered event in its own. The loops' threads start with
// their first connections.
bool CWebServer::OpenLoops() {
  const unsigned processors = std::thread::hardware_concurrency();
  const int count =
      m_limits.loops > 0 ? m_limits.loops : std::clamp(static_cast<int>(processors), kMinLoopThreads, kMaxLoopThreads);
  m_bPoolStopping = false;
  m_poolStopEvent = std::make_unique<CEvent>(CEvent::Reset::Manual);
  if (!m_poolStopEvent->IsValid()) {
    const int error = m_poolStopEvent->CreateError();
    m_log.Log(LogLevel::kError, "eventfd(...) failure for the loops, Run: %d (%s)", error, ErrnoText(error));
    m_poolStopEvent.reset();
    return false;
  }
  for (int i = 0; i < count; ++i) {
    auto loop = std::make_unique<CEventLoop>();
    loop->epoll = epoll_create1(EPOLL_CLOEXEC);
    loop->answeredEvent = std::make_unique<CEvent>(CEvent::Reset::Auto);
    epoll_event stop{};
    stop.events = EPOLLIN;  // level-triggered and never read: it wakes every thread
    stop.data.ptr = nullptr;
    epoll_event answered{};
    answered.events = EPOLLIN;
    answered.data.ptr = loop->answeredEvent.get();
    const bool opened = loop->epoll >= 0 && loop->answeredEvent->IsValid();
    if (!opened || epoll_ctl(loop->epoll, EPOLL_CTL_ADD, m_poolStopEvent->Fd(), &stop) != 0 ||
        epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->answeredEvent->Fd(), &answered) != 0) {
      const int error = loop->answeredEvent->IsValid() ? errno : loop->answeredEvent->CreateError();
      m_log.Log(LogLevel::kError, "%s(...) failure, Run: %d (%s)", opened ? "epoll_ctl" : "epoll_create1", error,
                ErrnoText(error));
      if (loop->epoll >= 0) close(loop->epoll);
      StopLoops();
      return false;
    }
    m_loops.push_back(std::move(loop));
  }
  return true;
}

// Starts one of the two server threads and waits for its hand-shake. When
// either fails, whatever already runs is stopped before Run returns, so no
// thread outlives the object.
bool CWebServer::LaunchAndAwait(CThread& thread, unsigned (CWebServer::*procedure)(), const char* startFailure,
                                const char* noAnswer) {
  bool started = thread.Start([this, procedure] { return (this->*procedure)(); });
  if (started && m_hStartupEvent->Wait(kStartupTimeoutMs)) return true;
  if (started) {
    m_log.Log(LogLevel::kError, noAnswer, kStartupTimeoutMs);
  } else {
    const int error = errno;
    m_log.Log(LogLevel::kError, startFailure, error, ErrnoText(error));
  }
  StopThreads();
  m_hStartupEvent.reset();
  return false;
}

bool CWebServer::Shutdown() {
  if (!m_bRunning) return false;
  StopThreads();
  m_bRunning = false;
  return true;
}

void CWebServer::StopThreads() {
  m_shutdownEvent->Set();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMs);
  bool acceptEnded = m_hAcceptThread.Join(kStopWaitMs);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  bool helperEnded = m_hHelperThread.Join(static_cast<int>(std::max<long long>(0, left.count())));
  if (!acceptEnded || !helperEnded) {
    // Nothing is ended by force: the threads see the event and end.
    m_log.Log(LogLevel::kError, "pthread_timedjoin_np(...) timed out, Shutdown");
    m_hAcceptThread.Join();
    m_hHelperThread.Join();
  }

  // No connection comes any more. Those waiting in the set are ended at
  // once; one that a thread or a worker holds ends when its step does,
  // answered.
  m_bStopping = true;
  while (ClientCount() > 0) {
    ExpireConnections(true);
    if (PoolThreadCount() == 0) DropUnservedConnections();
    std::this_thread::sleep_for(std::chrono::milliseconds(kClientPollMs));
  }
  m_workers.Stop();
  StopLoops();
  ReapFinished(-1);
}

CLoopEntry* CWebServer::Register(int socket, const std::string& clientAddress, AddResult& result) {
  const std::string address = clientAddress.substr(0, kMaxClientAddress);
  const bool local = m_handler.IsLocalClient(address);
  // Past a cap the connection is closed at once, before it costs anything.
  if (!m_caps.Admit(address, local)) {
    close(socket);
    result = AddResult::kRefused;
    return nullptr;
  }
  CLoopEntry* added = nullptr;
  bool owned = false;  // by the block, which closes it
  try {
    auto block = std::make_unique<ClientStartBlock>(socket, address, local);
    owned = true;
    auto connection =
        std::make_unique<CLoopEntry>(std::move(block), m_handler, m_log, m_nIdleTimeout, m_limits.headerTimeoutMs);
    added = connection.get();
    std::lock_guard lock(m_csClients);
    added->entry = m_clients.insert(m_clients.end(), std::move(connection));
    m_nClients.fetch_add(1);
  } catch (const std::exception&) {
    if (!owned) close(socket);
    m_log.Log(LogLevel::kError, "Out of memory for a connection, AddClient: %d (%s)", ENOMEM, ErrnoText(ENOMEM));
    m_caps.Release(address, local);
    result = AddResult::kNotServed;
    return nullptr;
  }
  return added;
}

void CWebServer::Keep(CLoopEntry& c, CEventLoop& loop) {
  c.home = &loop;
  loop.connections.fetch_add(1);
  // Armed, so that its first step claims it as every later one does.
  c.state.store(SteadyNanoseconds(c.loop.Deadline()));
}

AddResult CWebServer::Enter(CLoopEntry& c, CEventLoop& loop, bool needsThread) {
  const int socket = c.block->socket;
  // Armed before it is in the set: from the moment it is, the loop's
  // thread may take it, serve it and even free it.
  Keep(c, loop);
  c.interest = EPOLLIN;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = &c;
  if (epoll_ctl(loop.epoll, EPOLL_CTL_ADD, socket, &event) != 0) {
    const int error = errno;
    m_log.Log(LogLevel::kError, "epoll_ctl(...) failure, AddClient: %d (%s)", error, ErrnoText(error));
    c.state.store(CLoopEntry::kServing);  // no event will come for it
    RemoveClient(c);
    return AddResult::kNotServed;
  }
  if (!needsThread) return AddResult::kServing;  // the loop's own thread accepted it
  {
    std::lock_guard poolLock(m_csPool);
    std::lock_guard lock(loop.cs);
    if (loop.thread || (!m_bPoolStopping && StartLoopThread(loop))) return AddResult::kServing;
  }
  // A loop without a thread has no other connection (its thread ends only
  // then) and nobody waits in its set: this one is taken back at once.
  epoll_ctl(loop.epoll, EPOLL_CTL_DEL, socket, nullptr);
  c.state.store(CLoopEntry::kServing);
  RemoveClient(c);
  return AddResult::kNotServed;
}

void CWebServer::RemoveClient(CLoopEntry& connection) {
  // Closing the socket leaves it in the set while a child process started
  // meanwhile (a video's poster, a test's tool) holds a copy of it: its next
  // event would name this connection after it is freed. One served to its
  // end straight from the accept was never in the set.
  if (connection.home && connection.interest != 0)
    epoll_ctl(connection.home->epoll, EPOLL_CTL_DEL, connection.block->socket, nullptr);
  std::unique_ptr<CLoopEntry> owned;
  if (connection.home) connection.home->connections.fetch_sub(1);
  {
    std::lock_guard lock(m_csClients);
    owned = std::move(*connection.entry);
    m_clients.erase(connection.entry);
    m_nClients.fetch_sub(1);
  }
  // Closed only now: the helper thread shuts sockets down under the lock,
  // so it never reaches a descriptor that was closed and given out again.
  m_caps.Release(owned->block->clientAddress, owned->block->local);
}

// Connections waiting past their deadline, or all of them, are claimed and
// their sockets shut: the event that reports it lets their loop's thread
// remove them.
void CWebServer::ExpireConnections(bool all) {
  const std::int64_t now = SteadyNanoseconds(std::chrono::steady_clock::now());
  std::lock_guard lock(m_csClients);
  for (const std::unique_ptr<CLoopEntry>& connection : m_clients) {
    std::int64_t armed = connection->state.load();
    if (armed <= CLoopEntry::kServing || (!all && armed > now)) continue;
    if (connection->state.compare_exchange_strong(armed, CLoopEntry::kExpired))
      shutdown(connection->block->socket, SHUT_RDWR);
  }
}

// Without a single loop thread (none could be started) nobody takes the
// sets' events: the connections are freed here, as nothing else holds them.
void CWebServer::DropUnservedConnections() {
  std::list<std::unique_ptr<CLoopEntry>> dropped;
  {
    std::lock_guard lock(m_csClients);
    dropped.swap(m_clients);
    m_nClients.store(0);
  }
  for (const std::unique_ptr<CLoopEntry>& connection : dropped) {
    if (connection->home) connection->home->connections.fetch_sub(1);
    m_caps.Release(connection->block->clientAddress, connection->block->local);
  }
}

void CWebServer::Retire(std::shared_ptr<CThread> handle) {
  std::lock_guard<std::mutex> finishedLock(m_csFinished);
  m_finished.push_back(std::move(handle));
}

}  // namespace velto

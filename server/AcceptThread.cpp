#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "http/OpenFileCache.h"
#include "server/LoopConnection.h"
#include "server/SteadyNanoseconds.h"
#include "server/WebServer.h"

namespace velto {

namespace {

std::string NumericAddress(const sockaddr_storage& peer, socklen_t length) {
  char host[1025] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
    return "<unknown>";
  return host;
}

// What one accept on the listening socket gave.
enum class AcceptStep {
  kAccepted,
  kDrained,         // no connection waits now
  kFailed,          // logged; the next wake-up tries again
  kOutOfResources,  // logged; the socket stays ready, so pause before the next try
};

// Takes one waiting connection, non-blocking; out client and its address.
AcceptStep AcceptOne(int listener, int& client, std::string& address) {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    client = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client >= 0) {
      address = NumericAddress(peer, length);
      return AcceptStep::kAccepted;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return AcceptStep::kDrained;
    // The descriptors kept for static files are the first to give way.
    if ((errno == EMFILE || errno == ENFILE) && COpenFileCache::Shared().Clear() > 0) continue;
    const int error = errno;
    CServerLog::Log(LogLevel::kError, "accept4(...) failure, AcceptThread: %d (%s)", error, ErrnoText(error));
    const bool outOfResources = error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
    return outOfResources ? AcceptStep::kOutOfResources : AcceptStep::kFailed;
  }
}

int LocalPort(int socket) {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  if (local.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
  if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
  return 0;
}

}  // namespace

unsigned CWebServer::AcceptThread() {
  // Run is released before anything is logged.
  auto fail = [this](int listener, const char* format, int error) {
    m_bStartFailed = true;
    m_hStartupEvent->Set();
    if (format) CServerLog::Log(LogLevel::kError, format, error, ErrnoText(error));
    if (listener >= 0) close(listener);
    return kThreadExitCode;
  };

  int listener = socket(m_addressFamily, m_socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, m_protocol);
  if (listener < 0) return fail(-1, nullptr, errno);
  int on = 1;
  // A restart must not lose its port to connections in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&m_address), m_addressLength) != 0)
    return fail(listener, "bind(...) failure, AcceptThread: %d", errno);
  if (listen(listener, SOMAXCONN) != 0) return fail(listener, "listen(...) failure, AcceptThread, %d", errno);
  if (!m_hShutdownEvent->IsValid())
    return fail(listener, "eventfd(...) failure for ShutdownEvent, AcceptThread: %d (%s)",
                m_hShutdownEvent->CreateError());
  const int waits = epoll_create1(EPOLL_CLOEXEC);
  if (waits < 0) return fail(listener, "epoll_create1(...) failure, AcceptThread: %d (%s)", errno);
  epoll_event stop{};
  stop.events = EPOLLIN;
  stop.data.ptr = nullptr;
  if (epoll_ctl(waits, EPOLL_CTL_ADD, m_hShutdownEvent->Fd(), &stop) != 0 || !ShareListener(listener, waits)) {
    const int error = errno;
    WithdrawListener();
    close(waits);
    return fail(listener, "epoll_ctl(...) failure, AcceptThread: %d (%s)", error);
  }

  m_nBoundPort = LocalPort(listener);
  char message[256];
  std::snprintf(message, sizeof message, "'Listening' on port %d, protocol TCP, protocol family %s",
                m_nPort != 0 ? m_nPort : m_nBoundPort.load(), m_addressFamily == AF_INET ? "PF_INET" : "PF_INET6");
  m_strListenMessage = message;
  CServerLog::Log(LogLevel::kInformation, "%s", message);
  m_hStartupEvent->Set();

  for (;;) {
    epoll_event events[2];
    int ready = epoll_wait(waits, events, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      CServerLog::Log(LogLevel::kError, "epoll_wait(...) failure, AcceptThread: %d (%s)", error, ErrnoText(error));
      break;
    }
    bool stopped = false;
    std::uint32_t listenEvents = 0;
    for (int i = 0; i < ready; ++i) {
      if (!events[i].data.ptr) stopped = true;
      else listenEvents = events[i].events;
    }
    if (stopped) break;
    if (listenEvents & EPOLLERR) {
      int error = 0;
      socklen_t size = sizeof error;
      if (getsockopt(listener, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
      CServerLog::Log(LogLevel::kError, "epoll_wait(...) reported the listening socket failed, AcceptThread: %d (%s)",
                      error, ErrnoText(error));
      break;
    }
    // Woken only while no loop has a thread (or the loops cannot accept):
    // every connection waiting is taken and handed to the loops in turn.
    for (;;) {
      int client = -1;
      std::string address;
      const AcceptStep step = AcceptOne(listener, client, address);
      if (step == AcceptStep::kAccepted) {
        AddClient(client, address);
        continue;
      }
      if (step == AcceptStep::kOutOfResources) m_hShutdownEvent->Wait(kAcceptRetryPauseMs);
      break;
    }
  }
  WithdrawListener();
  close(waits);
  close(listener);
  m_listener = -1;
  return kThreadExitCode;
}

bool CWebServer::ShareListener(int listener, int acceptSet) {
  m_listener = listener;
  // One waiter is woken a connection, not all of them. The accept thread's
  // set comes last: the kernel tries the waiters in the order they came.
  epoll_event event{};
  event.events = EPOLLIN | EPOLLEXCLUSIVE;
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    event.data.ptr = loop.get();
    std::lock_guard lock(loop->cs);
    // A kernel without EPOLLEXCLUSIVE refuses it: the accept thread alone
    // takes the connections then, as it does while no loop has a thread.
    loop->listening = epoll_ctl(loop->epoll, EPOLL_CTL_ADD, listener, &event) == 0;
  }
  event.data.ptr = this;
  bool added = epoll_ctl(acceptSet, EPOLL_CTL_ADD, listener, &event) == 0;
  if (!added) {
    event.events = EPOLLIN;
    added = epoll_ctl(acceptSet, EPOLL_CTL_ADD, listener, &event) == 0;
  }
  if (!added) return false;
  std::lock_guard poolLock(m_csPool);
  m_bLoopsAccept = true;
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    std::lock_guard lock(loop->cs);
    m_bLoopsAccept = m_bLoopsAccept && loop->listening;
  }
  m_nLoopsWithThread = 0;  // none has one before the first connection
  m_acceptSet = acceptSet;
  return true;
}

void CWebServer::CountLoopThreads(int change) {
  const bool before = m_nLoopsWithThread > 0;
  m_nLoopsWithThread += change;
  const bool now = m_nLoopsWithThread > 0;
  // A loop's thread accepts without a hand-over; the accept thread, woken
  // whenever they are all busy, would only add one.
  if (!m_bLoopsAccept || m_acceptSet < 0 || before == now) return;
  if (now) {
    epoll_ctl(m_acceptSet, EPOLL_CTL_DEL, m_listener, nullptr);
    return;
  }
  epoll_event event{};
  event.events = EPOLLIN | EPOLLEXCLUSIVE;
  event.data.ptr = this;
  epoll_ctl(m_acceptSet, EPOLL_CTL_ADD, m_listener, &event);
}

void CWebServer::WithdrawListener() {
  {
    std::lock_guard poolLock(m_csPool);
    m_acceptSet = -1;  // about to be closed
  }
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    std::lock_guard lock(loop->cs);
    if (loop->listening) epoll_ctl(loop->epoll, EPOLL_CTL_DEL, m_listener, nullptr);
    loop->listening = false;
    loop->resumeAt = 0;
  }
  // A loop's thread that came in before is still accepting: the socket
  // stays open, and Shutdown counts its connections, once it is done.
  while (m_nAccepting.load() > 0) std::this_thread::yield();
}

void CWebServer::AcceptInLoop(CEventLoop& loop) {
  {
    std::lock_guard lock(loop.cs);
    if (!loop.listening) return;
    m_nAccepting.fetch_add(1);
  }
  for (int accepted = 0; accepted < kAcceptsAWake; ++accepted) {
    int client = -1;
    std::string address;
    const AcceptStep step = AcceptOne(m_listener, client, address);
    if (step == AcceptStep::kOutOfResources) {
      // Out of the set for a while: the listening socket stays ready, and
      // the wait would return at once, again and again.
      std::lock_guard lock(loop.cs);
      if (loop.listening && epoll_ctl(loop.epoll, EPOLL_CTL_DEL, m_listener, nullptr) == 0) {
        loop.listening = false;
        loop.resumeAt = SteadyNanoseconds(std::chrono::steady_clock::now()) +
                        std::int64_t{kAcceptRetryPauseMs} * 1000000;
      }
    }
    if (step != AcceptStep::kAccepted) break;
    AddResult result = AddResult::kServing;
    CLoopConnection* added = Register(client, address, result);
    if (!added) continue;
    // A loop keeps what it accepts, served without a wake-up, up to a little
    // over its share; past that the loops take it in turn.
    const int loops = static_cast<int>(m_loops.size());
    if (loop.connections.load() * loops <= m_nClients.load() + kAcceptShareSlack * loops)
      Enter(*added, loop, false);
    else
      Enter(*added, *m_loops[m_nNextLoop.fetch_add(1) % m_loops.size()], true);
  }
  m_nAccepting.fetch_sub(1);
}

void CWebServer::ResumeAccepting() {
  const std::int64_t now = SteadyNanoseconds(std::chrono::steady_clock::now());
  epoll_event event{};
  event.events = EPOLLIN | EPOLLEXCLUSIVE;
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    std::lock_guard lock(loop->cs);
    if (loop->resumeAt == 0 || loop->resumeAt > now) continue;
    event.data.ptr = loop.get();
    loop->listening = epoll_ctl(loop->epoll, EPOLL_CTL_ADD, m_listener, &event) == 0;
    loop->resumeAt = 0;
  }
}

}  // namespace velto

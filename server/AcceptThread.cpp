#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "http/OpenFileCache.h"
#include "server/LoopEntry.h"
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
// openFiles: the handler's kept descriptors, the first to give way.
AcceptStep AcceptOne(int listener, COpenFileCache* openFiles, int& client, std::string& address, CServerLog& log) {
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
    if ((errno == EMFILE || errno == ENFILE) && openFiles && openFiles->Clear() > 0) continue;
    const int error = errno;
    log.Log(LogLevel::kError, "accept4(...) failure, AcceptThread: %d (%s)", error, ErrnoText(error));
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
  auto fail = [this](const char* format, int error) {
    m_bStartFailed = true;
    m_hStartupEvent->Set();
    if (format) m_log.Log(LogLevel::kError, format, error, ErrnoText(error));
    CloseListeners();
    return kThreadExitCode;
  };

  int on = 1;
  int first = socket(m_addressFamily, m_socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, m_protocol);
  if (first < 0) return fail(nullptr, errno);
  m_loops.front()->listener = first;
  // A restart must not lose its port to connections in TIME_WAIT.
  setsockopt(first, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Bound alone, so that a port anybody holds fails the start; only then is
  // it opened to the other loops' listeners, and a second server, which binds
  // alone as well, still finds it taken.
  if (bind(first, reinterpret_cast<const sockaddr*>(&m_address), m_addressLength) != 0)
    return fail("bind(...) failure, AcceptThread: %d", errno);
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  if (setsockopt(first, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
      getsockname(first, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0)
    return fail("setsockopt(...) failure, AcceptThread: %d (%s)", errno);
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    int listener = loop->listener;
    if (listener < 0) {
      listener = socket(m_addressFamily, m_socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, m_protocol);
      if (listener < 0) return fail("socket(...) failure, AcceptThread: %d (%s)", errno);
      loop->listener = listener;
      setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      if (setsockopt(listener, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
          bind(listener, reinterpret_cast<const sockaddr*>(&bound), boundLength) != 0)
        return fail("bind(...) failure, AcceptThread: %d", errno);
    }
    // Accepted sockets inherit it, which spares a call for every connection:
    // a response's last small segment must not wait for the peer's ACK of the
    // one before; head and body are kept together by MSG_MORE instead.
    setsockopt(listener, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (listen(listener, SOMAXCONN) != 0) return fail("listen(...) failure, AcceptThread, %d", errno);
  }
  if (!m_shutdownEvent->IsValid())
    return fail("eventfd(...) failure for ShutdownEvent, AcceptThread: %d (%s)", m_shutdownEvent->CreateError());
  const int waits = epoll_create1(EPOLL_CLOEXEC);
  if (waits < 0) return fail("epoll_create1(...) failure, AcceptThread: %d (%s)", errno);
  epoll_event stop{};
  stop.events = EPOLLIN;
  stop.data.ptr = nullptr;
  if (epoll_ctl(waits, EPOLL_CTL_ADD, m_shutdownEvent->Fd(), &stop) != 0 || !ShareListeners(waits)) {
    const int error = errno;
    WithdrawListeners();
    close(waits);
    return fail("epoll_ctl(...) failure, AcceptThread: %d (%s)", error);
  }

  m_nBoundPort = LocalPort(first);
  char message[256];
  std::snprintf(message, sizeof message, "'Listening' on port %d, protocol TCP, protocol family %s",
                m_nPort != 0 ? m_nPort : m_nBoundPort.load(), m_addressFamily == AF_INET ? "PF_INET" : "PF_INET6");
  m_log.Log(LogLevel::kInformation, "%s", message);
  m_hStartupEvent->Set();

  for (bool running = true; running;) {
    epoll_event events[kMaxLoopThreads + 1];
    int ready = epoll_wait(waits, events, kMaxLoopThreads + 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      m_log.Log(LogLevel::kError, "epoll_wait(...) failure, AcceptThread: %d (%s)", error, ErrnoText(error));
      break;
    }
    bool stopped = false;
    for (int i = 0; i < ready; ++i) stopped = stopped || !events[i].data.ptr;
    if (stopped) break;
    // The listeners of loops without a thread: a connection is taken from
    // each and given to a loop.
    for (int i = 0; i < ready && running; ++i) {
      CEventLoop& loop = *static_cast<CEventLoop*>(events[i].data.ptr);
      if (events[i].events & EPOLLERR) {
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(loop.listener, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        m_log.Log(LogLevel::kError, "epoll_wait(...) reported the listening socket failed, AcceptThread: %d (%s)",
                  error, ErrnoText(error));
        running = false;
        break;
      }
      int client = -1;
      std::string address;
      const AcceptStep step = AcceptOne(loop.listener, m_pOpenFiles, client, address, m_log);
      if (step == AcceptStep::kAccepted) {
        AddResult result = AddResult::kServing;
        if (CLoopEntry* added = Register(client, address, result)) Enter(*added, HomeFor(loop), true);
      } else if (step == AcceptStep::kOutOfResources) {
        m_nAcceptPauses.fetch_add(1);
        m_shutdownEvent->Wait(kAcceptRetryPauseMs);
      }
    }
  }
  WithdrawListeners();
  close(waits);
  CloseListeners();
  return kThreadExitCode;
}

bool CWebServer::ShareListeners(int acceptSet) {
  // No loop has a thread before its first connection: the accept thread's
  // set holds every listener until then.
  std::lock_guard poolLock(m_csPool);
  epoll_event event{};
  event.events = EPOLLIN;
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    event.data.ptr = loop.get();
    std::lock_guard lock(loop->cs);
    if (epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->listener, &event) != 0) return false;
    loop->listening = true;
    if (epoll_ctl(acceptSet, EPOLL_CTL_ADD, loop->listener, &event) != 0) return false;
  }
  m_acceptSet = acceptSet;
  m_nLoopsWithThread = 0;
  return true;
}

CEventLoop& CWebServer::HomeFor(CEventLoop& listening) {
  std::lock_guard poolLock(m_csPool);
  // While the loops' threads outnumber the connections, some wait with
  // nothing to serve, and one of them takes it. Otherwise it starts its own
  // loop's thread, which accepts from that listener from then on.
  if (m_nLoopsWithThread <= m_nClients.load()) return listening;
  for (std::size_t tried = 0; tried < m_loops.size(); ++tried) {
    CEventLoop& loop = *m_loops[m_nNextLoop.fetch_add(1) % m_loops.size()];
    if (loop.thread) return loop;
  }
  return listening;
}

void CWebServer::CountLoopThread(CEventLoop& loop, bool started) {
  m_nLoopsWithThread += started ? 1 : -1;
  // A loop's thread accepts from its listener without a hand-over; the
  // accept thread, woken whenever that thread is busy, would only add one.
  if (m_acceptSet < 0) return;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = &loop;
  epoll_ctl(m_acceptSet, started ? EPOLL_CTL_DEL : EPOLL_CTL_ADD, loop.listener, &event);
}

void CWebServer::WithdrawListeners() {
  {
    std::lock_guard poolLock(m_csPool);
    m_acceptSet = -1;  // about to be closed
  }
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    std::lock_guard lock(loop->cs);
    if (loop->listening) epoll_ctl(loop->epoll, EPOLL_CTL_DEL, loop->listener, nullptr);
    loop->listening = false;
    loop->resumeAt = 0;
  }
  // A loop's thread that came in before is still accepting: the sockets
  // stay open, and Shutdown counts its connections, once it is done.
  while (m_nAccepting.load() > 0) std::this_thread::yield();
}

void CWebServer::CloseListeners() {
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    if (loop->listener >= 0) close(loop->listener);
    loop->listener = -1;
  }
}

CLoopEntry* CWebServer::AcceptInLoop(CEventLoop& loop) {
  {
    std::lock_guard lock(loop.cs);
    if (!loop.listening) return nullptr;
    m_nAccepting.fetch_add(1);
  }
  CLoopEntry* kept = nullptr;
  for (int accepted = 0; accepted < kAcceptsAWake && !kept; ++accepted) {
    int client = -1;
    std::string address;
    const AcceptStep step = AcceptOne(loop.listener, m_pOpenFiles, client, address, m_log);
    if (step == AcceptStep::kOutOfResources) {
      // Out of the set for a while: the listening socket stays ready, and
      // the wait would return at once, again and again.
      std::lock_guard lock(loop.cs);
      if (loop.listening && epoll_ctl(loop.epoll, EPOLL_CTL_DEL, loop.listener, nullptr) == 0) {
        loop.listening = false;
        m_nAcceptPauses.fetch_add(1);
        loop.resumeAt =
            SteadyNanoseconds(std::chrono::steady_clock::now()) + std::int64_t{kAcceptRetryPauseMs} * 1000000;
      }
    }
    if (step != AcceptStep::kAccepted) break;
    AddResult result = AddResult::kServing;
    CLoopEntry* added = Register(client, address, result);
    if (!added) continue;
    // A loop keeps what it accepts, served without a wake-up, up to a little
    // over its share; past that the loops take it in turn.
    const int loops = static_cast<int>(m_loops.size());
    if (loop.connections.load() * loops <= m_nClients.load() + kAcceptShareSlack * loops) {
      Keep(*added, loop);
      kept = added;
    } else {
      Enter(*added, *m_loops[m_nNextLoop.fetch_add(1) % m_loops.size()], true);
    }
  }
  m_nAccepting.fetch_sub(1);
  return kept;
}

void CWebServer::ResumeAccepting() {
  const std::int64_t now = SteadyNanoseconds(std::chrono::steady_clock::now());
  epoll_event event{};
  event.events = EPOLLIN;
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    std::lock_guard lock(loop->cs);
    if (loop->resumeAt == 0 || loop->resumeAt > now) continue;
    event.data.ptr = loop.get();
    loop->listening = epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->listener, &event) == 0;
    loop->resumeAt = 0;
  }
}

}  // namespace velto

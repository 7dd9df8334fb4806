// The pool threads. Each waits in the set for one ready connection at a
// time and serves it at once, until it would block; under load the next
// ready one is there when it comes back, so it takes it without sleeping.
// One event a wait: a thread that took several would make the later ones
// wait behind the first, however long its request.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "server/LoopConnection.h"
#include "server/SteadyNanoseconds.h"
#include "server/WebServer.h"

namespace velto {

namespace {

std::uint32_t EventsFor(ConnectionWait wait) {
  switch (wait) {
    case ConnectionWait::kWrite:
      return EPOLLOUT;
    case ConnectionWait::kReadWrite:
      return EPOLLIN | EPOLLOUT;
    case ConnectionWait::kRead:
    case ConnectionWait::kLinger:
    case ConnectionWait::kEnd:
      break;
  }
  return EPOLLIN;
}

}  // namespace

unsigned CWebServer::PoolThread(PoolSlots::iterator slot) {
  // sendfile has no MSG_NOSIGNAL: a peer that went away must not raise
  // SIGPIPE for the process; the call's error ends the connection.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  // Woken once per request: a thread that preempted whatever ran where it
  // woke would force a switch, and a signal between processors, each time.
  PreferBatchScheduling();

  std::unique_ptr<CConnection> spare;  // lent to each connection in turn
  ReceiveSpace receive;
  for (;;) {
    epoll_event event{};
    int ready = epoll_wait(m_epoll, &event, 1, m_nParkIdleMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      CServerLog::Log(LogLevel::kError, "epoll_wait(...) failure, PoolThread: %d (%s)", error, ErrnoText(error));
      LeavePool(slot, Leave::kNow);
      return kThreadExitCode;
    }
    if (ready == 0) {
      if (LeavePool(slot, Leave::kWhenIdle)) return kThreadExitCode;
      continue;
    }
    if (!event.data.ptr) {  // the pool stops
      LeavePool(slot, Leave::kNow);
      return kThreadExitCode;
    }
    // The last waiting thread is gone: another waits in its place, so
    // that the next ready connection never waits behind this one.
    if (m_nIdle.fetch_sub(1) == 1) EnsureIdleThread();
    slot->busySince.store(SteadyNanoseconds(std::chrono::steady_clock::now()), std::memory_order_relaxed);
    Serve(*static_cast<CLoopConnection*>(event.data.ptr), event.events, spare, receive);
    slot->busySince.store(0, std::memory_order_relaxed);
    m_nIdle.fetch_add(1);
    // A thread added for long work ends once the work is done.
    if (m_nThreads.load() > m_nLoopThreads && LeavePool(slot, Leave::kIfOthersIdle)) return kThreadExitCode;
  }
}

void CWebServer::Serve(CLoopConnection& connection, std::uint32_t events, std::unique_ptr<CConnection>& spare,
                       ReceiveSpace& receive) {
  std::int64_t armed = connection.state.load();
  ConnectionWait next = ConnectionWait::kEnd;
  // Expired (by its deadline or the server's stop): the event is the one
  // its shut socket raised, and the connection ends.
  if (armed > CLoopConnection::kServing &&
      connection.state.compare_exchange_strong(armed, CLoopConnection::kServing)) {
    if (!connection.started) {
      // A response's last small segment must not wait for the peer's ACK of
      // the one before; head and body are kept together by MSG_MORE instead.
      int on = 1;
      setsockopt(connection.block->socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      connection.started = true;
    }
    // No exception may leave the thread: a failed allocation ends this
    // connection only, and the server goes on.
    try {
      if (!connection.buffers) connection.buffers = spare ? std::move(spare) : std::make_unique<CConnection>();
      next = connection.loop.Step(events, *connection.buffers, receive.data(), receive.size());
    } catch (const std::exception& failure) {
      CServerLog::Log(LogLevel::kError, "Connection ended by a failure, PoolThread: %s", failure.what());
    } catch (...) {
      CServerLog::Log(LogLevel::kError, "Connection ended by a failure, PoolThread");
    }
    if (m_bStopping.load()) next = ConnectionWait::kEnd;
  }
  if (next == ConnectionWait::kEnd || !Arm(connection, next, spare)) RemoveClient(connection);
}

// Puts the connection back into the set to wait for what its next step
// needs. False when the set refuses it; it is still this thread's then.
bool CWebServer::Arm(CLoopConnection& connection, ConnectionWait next, std::unique_ptr<CConnection>& spare) {
  if (connection.buffers && connection.loop.HoldsNothing(*connection.buffers)) {
    if (!spare) spare = std::move(connection.buffers);
    connection.buffers.reset();
  }
  connection.state.store(SteadyNanoseconds(connection.loop.Deadline()));
  epoll_event event{};
  event.events = EventsFor(next) | EPOLLONESHOT;
  event.data.ptr = &connection;
  if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, connection.block->socket, &event) == 0) return true;
  const int error = errno;
  CServerLog::Log(LogLevel::kError, "epoll_ctl(...) failure, PoolThread: %d (%s)", error, ErrnoText(error));
  connection.state.store(CLoopConnection::kServing);  // no event will come for it
  return false;
}

// Starts a thread that waits in the set. Called under m_csPool. The new
// thread counts as waiting at once, so nobody starts another for it.
bool CWebServer::StartPoolThread() {
  try {
    PoolSlots::iterator slot = m_pool.emplace(m_pool.end());
    slot->thread = std::make_shared<CThread>();
    m_nThreads.fetch_add(1);
    m_nIdle.fetch_add(1);
    if (slot->thread->Start([this, slot] { return PoolThread(slot); }, kSmallStack)) return true;
    const int error = errno;
    m_nThreads.fetch_sub(1);
    m_nIdle.fetch_sub(1);
    m_pool.erase(slot);
    CServerLog::Log(LogLevel::kError, "pthread_create(...) failure, PoolThread: %d (%s)", error, ErrnoText(error));
  } catch (const std::exception&) {
    CServerLog::Log(LogLevel::kError, "Out of memory for a thread, PoolThread: %d (%s)", ENOMEM, ErrnoText(ENOMEM));
  }
  return false;
}

// While fewer threads than processors serve, one always waits in the set.
void CWebServer::EnsureIdleThread() {
  std::lock_guard lock(m_csPool);
  if (m_bPoolStopping || m_nIdle.load() > 0 || m_nThreads.load() >= m_nLoopThreads) return;
  StartPoolThread();
}

// True when the calling thread is to end, which it may once it leaves
// another thread waiting, or (after a wait with nothing to do) when no
// connection is open. The count goes down before the connections are
// counted, and AddClient counts its connection in before it looks at the
// waiting threads: so either it sees this thread gone and starts one, or
// this thread sees the connection and stays.
bool CWebServer::LeavePool(PoolSlots::iterator slot, Leave when) {
  std::lock_guard lock(m_csPool);
  const int waitingBefore = m_nIdle.fetch_sub(1);
  if (when != Leave::kNow && waitingBefore <= 1 && !(when == Leave::kWhenIdle && m_nClients.load() == 0)) {
    m_nIdle.fetch_add(1);
    return false;
  }
  m_nThreads.fetch_sub(1);
  Retire(std::move(slot->thread));
  m_pool.erase(slot);
  return true;
}

// Called by the helper thread: every thread is busy and one of them has
// been serving long work for kLongWorkMs, so one more thread waits.
void CWebServer::WatchLongWork() {
  if (m_nIdle.load() > 0) return;
  const std::int64_t late =
      SteadyNanoseconds(std::chrono::steady_clock::now()) - std::int64_t{kLongWorkMs} * 1000000;
  std::lock_guard lock(m_csPool);
  if (m_bPoolStopping || m_nIdle.load() > 0 || m_nThreads.load() >= m_nLoopThreads + kMaxExtraThreads) return;
  for (const PoolSlot& slot : m_pool) {
    const std::int64_t since = slot.busySince.load(std::memory_order_relaxed);
    if (since != 0 && since <= late) {
      StartPoolThread();
      return;
    }
  }
}

// Every connection has ended: the threads are told to end and waited for.
void CWebServer::StopPool() {
  {
    std::lock_guard lock(m_csPool);
    m_bPoolStopping = true;
  }
  if (m_poolStop) m_poolStop->Set();
  while (PoolThreadCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (m_epoll >= 0) close(m_epoll);
  m_epoll = -1;
  m_poolStop.reset();
}

}  // namespace velto

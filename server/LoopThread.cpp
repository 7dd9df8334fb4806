// The loops' threads. Each waits in its own set and serves every ready
// connection of a wake-up at once, each until it would block; under load the
// next ones are ready when it comes back, so it takes them without sleeping.

#include <signal.h>
#include <sys/epoll.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "http/ServerLimits.h"
#include "server/LoopEntry.h"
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
    case ConnectionWait::kWork:
    case ConnectionWait::kEnd:
      break;
  }
  return EPOLLIN;
}

}  // namespace

unsigned CWebServer::LoopThread(CEventLoop& loop) {
  // sendfile has no MSG_NOSIGNAL: a peer that went away must not raise
  // SIGPIPE for the process; the call's error ends the connection.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  // Woken for requests: a thread that preempted whatever ran where it woke
  // would force a switch, and a signal between processors, each time.
  PreferBatchScheduling();

  std::unique_ptr<CConnectionBuffers> spare;  // lent to each connection in turn
  ReceiveSpace receive;
  epoll_event events[kEventsAWait];
  for (;;) {
    m_nIdle.fetch_add(1);
    int ready = epoll_wait(loop.epoll, events, kEventsAWait, m_nParkIdleMs);
    m_nIdle.fetch_sub(1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      m_log.Log(LogLevel::kError, "epoll_wait(...) failure, LoopThread: %d (%s)", error, ErrnoText(error));
      EndLoopThread(loop, true);
      return kThreadExitCode;
    }
    if (ready == 0) {
      if (EndLoopThread(loop, false)) return kThreadExitCode;
      continue;
    }
    for (int i = 0; i < ready; ++i) {
      if (events[i].data.ptr == loop.answeredEvent.get()) {
        TakeAnswered(loop, spare);
        continue;
      }
      if (events[i].data.ptr == &loop) {  // the listening socket
        CLoopEntry* kept = AcceptInLoop(loop);
        if (!kept) continue;
        events[i].events = EPOLLIN;
        events[i].data.ptr = kept;
      }
      auto* connection = static_cast<CLoopEntry*>(events[i].data.ptr);
      if (!connection) {  // the server stops
        EndLoopThread(loop, true);
        return kThreadExitCode;
      }
      GoOn(*connection, Step(*connection, events[i].events, spare, receive), spare);
    }
  }
}

void CWebServer::GoOn(CLoopEntry& connection, ConnectionWait next, std::unique_ptr<CConnectionBuffers>& spare) {
  if (next == ConnectionWait::kWork) {
    if (ToWorker(connection)) return;
    next = connection.loop.AnswerBusy(*connection.buffers);
  }
  if (next == ConnectionWait::kEnd || !Arm(connection, next, spare)) {
    // Its buffers serve the next connection, which needs no new ones.
    if (!spare && connection.buffers) {
      spare = std::move(connection.buffers);
      spare->Clear();
    }
    RemoveClient(connection);
  }
}

// The connection stays claimed (kServing) while it is away, so no deadline
// ends it, and out of the set, so no event of its socket reaches the loop.
bool CWebServer::ToWorker(CLoopEntry& connection) {
  if (connection.interest != 0) {
    epoll_ctl(connection.home->epoll, EPOLL_CTL_DEL, connection.block->socket, nullptr);
    connection.interest = 0;  // Arm adds it again
  }
  try {
    return m_workers.Submit([this, &connection] { AnswerOnWorker(connection); });
  } catch (const std::exception&) {
    return false;
  }
}

void CWebServer::AnswerOnWorker(CLoopEntry& connection) {
  // No exception may leave the worker: a failed allocation or a throwing
  // handler ends this connection only.
  try {
    connection.loop.AnswerOnWorker(*connection.buffers);
  } catch (const std::exception& failure) {
    m_log.Log(LogLevel::kError, "Connection ended by a failure, Worker: %s", failure.what());
    connection.failed = true;
  } catch (...) {
    m_log.Log(LogLevel::kError, "Connection ended by a failure, Worker");
    connection.failed = true;
  }
  // Its home keeps a thread while it counts the connection in, so the
  // answer is taken on. A list through the connections: nothing to allocate.
  CEventLoop& home = *connection.home;
  {
    std::lock_guard lock(home.answeredLock);
    connection.nextAnswered = home.answered;
    home.answered = &connection;
  }
  home.answeredEvent->Set();
}

void CWebServer::TakeAnswered(CEventLoop& loop, std::unique_ptr<CConnectionBuffers>& spare) {
  loop.answeredEvent->Consume();
  CLoopEntry* answered = nullptr;
  {
    std::lock_guard lock(loop.answeredLock);
    std::swap(answered, loop.answered);
  }
  while (answered) {
    CLoopEntry& connection = *answered;
    answered = connection.nextAnswered;
    connection.nextAnswered = nullptr;
    ConnectionWait next = ConnectionWait::kEnd;
    // Answered even while the server stops, as a step on the loop would be.
    if (!connection.failed) {
      try {
        next = connection.loop.Resume(*connection.buffers);
      } catch (const std::exception& failure) {
        m_log.Log(LogLevel::kError, "Connection ended by a failure, LoopThread: %s", failure.what());
      }
    }
    GoOn(connection, m_bStopping.load() ? ConnectionWait::kEnd : next, spare);
  }
}

ConnectionWait CWebServer::Step(CLoopEntry& connection, std::uint32_t events,
                                std::unique_ptr<CConnectionBuffers>& spare, ReceiveSpace& receive) {
  std::int64_t armed = connection.state.load();
  // Expired (by its deadline or the server's stop): the event is the one
  // its shut socket raised, and the connection ends.
  if (armed <= CLoopEntry::kServing || !connection.state.compare_exchange_strong(armed, CLoopEntry::kServing))
    return ConnectionWait::kEnd;
  ConnectionWait next = ConnectionWait::kEnd;
  // No exception may leave the thread: a failed allocation ends this
  // connection only, and the server goes on.
  try {
    if (!connection.buffers) connection.buffers = spare ? std::move(spare) : std::make_unique<CConnectionBuffers>();
    next = connection.loop.Step(events, *connection.buffers, receive.data(), receive.size());
  } catch (const std::exception& failure) {
    m_log.Log(LogLevel::kError, "Connection ended by a failure, LoopThread: %s", failure.what());
  } catch (...) {
    m_log.Log(LogLevel::kError, "Connection ended by a failure, LoopThread");
  }
  return m_bStopping.load() ? ConnectionWait::kEnd : next;
}

bool CWebServer::Arm(CLoopEntry& connection, ConnectionWait next, std::unique_ptr<CConnectionBuffers>& spare) {
  if (connection.buffers && connection.loop.HoldsNothing(*connection.buffers)) {
    if (!spare) spare = std::move(connection.buffers);
    connection.buffers.reset();
  }
  if (!connection.settled && next == ConnectionWait::kRead) SettleConnection(connection);
  const std::uint32_t wanted = EventsFor(next);
  const bool change = wanted != connection.interest;
  const int operation = connection.interest == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
  connection.interest = wanted;
  const std::int64_t armed = SteadyNanoseconds(connection.loop.Deadline());
  // Armed before it is back in the set, where the helper thread may
  // expire it at once.
  connection.state.store(armed);
  if (!change) return true;
  epoll_event event{};
  event.events = wanted;
  event.data.ptr = &connection;
  if (epoll_ctl(connection.home->epoll, operation, connection.block->socket, &event) == 0) return true;
  const int error = errno;
  m_log.Log(LogLevel::kError, "epoll_ctl(...) failure, LoopThread: %d (%s)", error, ErrnoText(error));
  // No event will come for it, so it is still this thread's, unless the
  // helper thread expired it meanwhile: then it is this thread's as well.
  std::int64_t expected = armed;
  if (!connection.state.compare_exchange_strong(expected, CLoopEntry::kServing))
    connection.state.store(CLoopEntry::kServing);
  return false;
}

// A connection kept alive past its first request joins the fullest loop
// that still has room: a few busy loops serve a handful of connections with
// far fewer wake-ups than many nearly idle ones, whose threads would each
// sleep and wake for every request. The kernel spreads new connections over
// every loop's listener; past kPackedConnections a loop takes no more.
void CWebServer::SettleConnection(CLoopEntry& connection) {
  connection.settled = true;
  CEventLoop* home = connection.home;
  int fewest = home->connections.load(std::memory_order_relaxed);
  if (fewest >= kPackedConnections) return;
  CEventLoop* fuller = nullptr;
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    const int count = loop->connections.load(std::memory_order_relaxed);
    if (loop.get() == home || count >= kPackedConnections || count < fewest) continue;
    if (fuller && count <= fuller->connections.load(std::memory_order_relaxed)) continue;
    fuller = loop.get();
  }
  if (!fuller) return;
  {
    // Counted in under its lock while it has a thread: that thread ends
    // only with no connection left, and looks under the same lock.
    std::lock_guard lock(fuller->cs);
    if (!fuller->thread || fuller->connections.load() >= kPackedConnections) return;
    fuller->connections.fetch_add(1);
  }
  if (connection.interest != 0) epoll_ctl(home->epoll, EPOLL_CTL_DEL, connection.block->socket, nullptr);
  home->connections.fetch_sub(1);
  connection.home = fuller;
  connection.interest = 0;  // in no set: Arm adds it to its new loop's
}

// Starts the thread that owns the loop from now on.
bool CWebServer::StartLoopThread(CEventLoop& loop) {
  try {
    auto thread = std::make_shared<CThread>();
    m_nThreads.fetch_add(1);
    if (thread->Start([this, &loop] { return LoopThread(loop); }, kSmallStack)) {
      if (!loop.thread) CountLoopThread(loop, true);
      loop.thread = std::move(thread);
      return true;
    }
    const int error = errno;
    m_nThreads.fetch_sub(1);
    m_log.Log(LogLevel::kError, "pthread_create(...) failure, LoopThread: %d (%s)", error, ErrnoText(error));
  } catch (const std::exception&) {
    m_log.Log(LogLevel::kError, "Out of memory for a thread, LoopThread: %d (%s)", ENOMEM, ErrnoText(ENOMEM));
  }
  return false;
}

// A loop without connections needs no thread once its wait ran out; the
// next connection it is given starts one (Enter counts the connection
// in before it looks for the thread, and this looks under the same lock).
bool CWebServer::EndLoopThread(CEventLoop& loop, bool told) {
  std::lock_guard poolLock(m_csPool);
  std::lock_guard lock(loop.cs);
  if (!told && loop.connections.load() > 0) {
    m_nKeptIdleWaits.fetch_add(1);
    return false;
  }
  m_nThreads.fetch_sub(1);
  if (loop.thread) CountLoopThread(loop, false);
  Retire(std::move(loop.thread));
  return true;
}

// Every connection has ended: the threads are told to end and waited for.
void CWebServer::StopLoops() {
  {
    std::lock_guard lock(m_csPool);
    m_bPoolStopping = true;
  }
  if (m_poolStopEvent) m_poolStopEvent->Set();
  while (PoolThreadCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The last thread counts itself out under the lock; once it lets go of
  // it, no thread touches a loop any more.
  std::lock_guard lock(m_csPool);
  for (const std::unique_ptr<CEventLoop>& loop : m_loops)
    if (loop->epoll >= 0) close(loop->epoll);
  m_loops.clear();
  m_poolStopEvent.reset();
}

}  // namespace velto

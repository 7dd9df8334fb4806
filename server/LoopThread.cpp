// The loops' threads. Each waits in its own set and serves every ready
// connection of a wake-up at once, each until it would block; under load the
// next ones are ready when it comes back, so it takes them without sleeping.

#include <signal.h>
#include <sys/epoll.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/LongWork.h"
#include "server/LoopEntry.h"
#include "server/SteadyNanoseconds.h"
#include "server/WebServer.h"

namespace velto {

namespace {

// Ready connections taken in one wait; more wait for the next.
constexpr int kEventsAWait = 64;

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

std::int64_t Now() { return SteadyNanoseconds(std::chrono::steady_clock::now()); }

// What a step's long work needs to give its loop away.
struct LoopStep {
  CWebServer* server;
  CEventLoop* loop;
  unsigned generation;
};

}  // namespace

unsigned CWebServer::LoopThread(CEventLoop& loop, unsigned generation) {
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
      CServerLog::Log(LogLevel::kError, "epoll_wait(...) failure, LoopThread: %d (%s)", error, ErrnoText(error));
      EndLoopThread(loop, true);
      return kThreadExitCode;
    }
    if (ready == 0) {
      if (EndLoopThread(loop, false)) return kThreadExitCode;
      continue;
    }
    for (int i = 0; i < ready; ++i) {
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
      // Still stepped by the thread this loop was taken from: its event
      // came before the connection left the set.
      bool held = false;
      {
        std::lock_guard lock(loop.cs);
        held = connection->state.load() == CLoopEntry::kServing;
        if (!held) loop.busy = connection;
      }
      if (held) continue;
      loop.busySince.store(Now(), std::memory_order_relaxed);
      ConnectionWait next = ConnectionWait::kEnd;
      {
        LoopStep step{this, &loop, generation};
        CLongWorkNotice notice(&CWebServer::LongWorkAnnounced, &step);
        next = Step(*connection, events[i].events, spare, receive);
      }
      bool kept = true;
      {
        std::lock_guard lock(loop.cs);
        kept = loop.generation == generation;
        // Once the loop is another thread's, so are these.
        if (kept) {
          loop.busy = nullptr;
          loop.busySince.store(0, std::memory_order_relaxed);
        }
      }
      if (next == ConnectionWait::kEnd || !Arm(*connection, next, spare, !kept)) {
        // Its buffers serve the next connection, which needs no new ones.
        if (!spare && connection->buffers) {
          spare = std::move(connection->buffers);
          spare->Clear();
        }
        RemoveClient(*connection);
      }
      // The loop went to another thread during this step: the rest of the
      // wake-up's events are still in the set, for that thread.
      if (!kept) {
        EndDetachedThread();
        return kThreadExitCode;
      }
    }
  }
}

ConnectionWait CWebServer::Step(CLoopEntry& connection, std::uint32_t events,
                                std::unique_ptr<CConnectionBuffers>& spare, ReceiveSpace& receive) {
  std::int64_t armed = connection.state.load();
  // Expired (by its deadline or the server's stop): the event is the one
  // its shut socket raised, and the connection ends.
  if (armed <= CLoopEntry::kServing ||
      !connection.state.compare_exchange_strong(armed, CLoopEntry::kServing))
    return ConnectionWait::kEnd;
  ConnectionWait next = ConnectionWait::kEnd;
  // No exception may leave the thread: a failed allocation ends this
  // connection only, and the server goes on.
  try {
    if (!connection.buffers) connection.buffers = spare ? std::move(spare) : std::make_unique<CConnectionBuffers>();
    next = connection.loop.Step(events, *connection.buffers, receive.data(), receive.size());
  } catch (const std::exception& failure) {
    CServerLog::Log(LogLevel::kError, "Connection ended by a failure, LoopThread: %s", failure.what());
  } catch (...) {
    CServerLog::Log(LogLevel::kError, "Connection ended by a failure, LoopThread");
  }
  return m_bStopping.load() ? ConnectionWait::kEnd : next;
}

bool CWebServer::Arm(CLoopEntry& connection, ConnectionWait next, std::unique_ptr<CConnectionBuffers>& spare,
                     bool putBack) {
  if (connection.buffers && connection.loop.HoldsNothing(*connection.buffers)) {
    if (!spare) spare = std::move(connection.buffers);
    connection.buffers.reset();
  }
  if (!putBack && !connection.settled && next == ConnectionWait::kRead) SettleConnection(connection);
  const std::uint32_t wanted = EventsFor(next);
  const bool change = putBack || wanted != connection.interest;
  const int operation = putBack || connection.interest == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
  connection.interest = wanted;
  const std::int64_t armed = SteadyNanoseconds(connection.loop.Deadline());
  // Armed before it is back in the set, where the loop's new thread may
  // take it at once.
  connection.state.store(armed);
  if (!change) return true;
  epoll_event event{};
  event.events = wanted;
  event.data.ptr = &connection;
  if (epoll_ctl(connection.home->epoll, operation, connection.block->socket, &event) == 0) return true;
  const int error = errno;
  CServerLog::Log(LogLevel::kError, "epoll_ctl(...) failure, LoopThread: %d (%s)", error, ErrnoText(error));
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
  // Not to a loop whose thread has been in one step for a while: it may be
  // long work that nobody announced.
  const std::int64_t stepping = Now() - std::int64_t{1000000};
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    const int count = loop->connections.load(std::memory_order_relaxed);
    if (loop.get() == home || count >= kPackedConnections || count < fewest) continue;
    const std::int64_t since = loop->busySince.load(std::memory_order_relaxed);
    if (since != 0 && since < stepping) continue;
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
    const unsigned generation = ++loop.generation;
    m_nThreads.fetch_add(1);
    if (thread->Start([this, &loop, generation] { return LoopThread(loop, generation); }, kSmallStack)) {
      if (!loop.thread) CountLoopThread(loop, true);
      loop.thread = std::move(thread);
      return true;
    }
    const int error = errno;
    m_nThreads.fetch_sub(1);
    CServerLog::Log(LogLevel::kError, "pthread_create(...) failure, LoopThread: %d (%s)", error, ErrnoText(error));
  } catch (const std::exception&) {
    CServerLog::Log(LogLevel::kError, "Out of memory for a thread, LoopThread: %d (%s)", ENOMEM, ErrnoText(ENOMEM));
  }
  return false;
}

// A loop without connections needs no thread once its wait ran out; the
// next connection it is given starts one (Enter counts the connection
// in before it looks for the thread, and this looks under the same lock).
bool CWebServer::EndLoopThread(CEventLoop& loop, bool told) {
  std::lock_guard poolLock(m_csPool);
  std::lock_guard lock(loop.cs);
  if (!told && loop.connections.load() > 0) return false;
  m_nThreads.fetch_sub(1);
  if (loop.thread) CountLoopThread(loop, false);
  Retire(std::move(loop.thread));
  return true;
}

void CWebServer::EndDetachedThread() {
  std::lock_guard poolLock(m_csPool);
  const unsigned long self = CurrentThreadId();
  for (auto it = m_detached.begin(); it != m_detached.end(); ++it) {
    if ((*it)->Id() != self) continue;
    Retire(std::move(*it));
    m_detached.erase(it);
    break;
  }
  m_nThreads.fetch_sub(1);
}

// Under m_csPool and the loop's lock: the loop goes to a new thread, and
// the connection its thread steps leaves the set until that step is done.
// False when no thread could be had (the loop stays as it was).
bool CWebServer::GiveLoopAway(CEventLoop& loop) {
  if (!loop.busy || !loop.thread) return true;
  CLoopEntry& busy = *loop.busy;
  try {
    m_detached.push_back(loop.thread);
  } catch (const std::exception&) {
    return false;
  }
  // Out of the set before the new thread first waits in it, so that it
  // never sees an event of the held connection. Its old thread does not
  // touch the set before it has taken this lock after its step.
  const int socket = busy.block->socket;
  const bool inSet = busy.interest != 0;  // not one served straight from the accept
  if (inSet && epoll_ctl(loop.epoll, EPOLL_CTL_DEL, socket, nullptr) != 0) {
    m_detached.pop_back();
    return true;
  }
  if (!StartLoopThread(loop)) {
    --loop.generation;  // the old thread keeps its loop, and the connection its place
    m_detached.pop_back();
    epoll_event event{};
    event.events = busy.interest;
    event.data.ptr = &busy;
    if (inSet) epoll_ctl(loop.epoll, EPOLL_CTL_ADD, socket, &event);
    return false;
  }
  // The marks were the old thread's; the new one sets its own.
  loop.busy = nullptr;
  loop.busySince.store(0, std::memory_order_relaxed);
  return true;
}

// A request said it starts long work: its loop goes to a new thread at
// once, rather than when the helper thread next looks.
void CWebServer::LongWorkAnnounced(void* context) {
  const LoopStep& step = *static_cast<const LoopStep*>(context);
  CWebServer& server = *step.server;
  std::lock_guard poolLock(server.m_csPool);
  if (server.m_bPoolStopping || server.m_detached.size() >= static_cast<std::size_t>(kMaxExtraThreads)) return;
  std::lock_guard lock(step.loop->cs);
  // Given away already, by the helper thread.
  if (step.loop->generation != step.generation) return;
  server.GiveLoopAway(*step.loop);
}

// Called by the helper thread. A loop whose thread has been stepping one
// connection for kLongWorkMs goes to a new thread, so its other connections
// do not wait.
void CWebServer::WatchLongWork() {
  const std::int64_t late = Now() - std::int64_t{kLongWorkMs} * 1000000;
  std::lock_guard poolLock(m_csPool);
  if (m_bPoolStopping) return;
  for (const std::unique_ptr<CEventLoop>& loop : m_loops) {
    const std::int64_t since = loop->busySince.load(std::memory_order_relaxed);
    if (since == 0 || since > late) continue;
    if (m_detached.size() >= static_cast<std::size_t>(kMaxExtraThreads)) return;
    std::lock_guard lock(loop->cs);
    if (!GiveLoopAway(*loop)) return;
  }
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

#pragma once
// The HTTP server engine: a loop a processor (an epoll set and its thread,
// with a listening socket of its own on the server's port) that accepts,
// holds and serves the connections, a fixed pool of workers for the
// requests that may block, an accept thread for the listeners of loops
// without a thread, and a helper thread that ends connections at their
// deadlines and joins the loops' threads that ended. Each complete request
// goes to a CRequestHandler.

#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/RequestHandler.h"
#include "http/ServerLimits.h"
#include "platform/AdaptiveMutex.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "server/ConnectionBuffers.h"
#include "server/ConnectionCaps.h"
#include "server/EventLoop.h"
#include "server/HttpStateMachine.h"
#include "server/ServerLog.h"
#include "server/WorkerPool.h"

namespace velto {

class CLoopEntry;

// What Run did.
enum class RunResult {
  kRunning,         // the accept and helper threads are up
  kAlreadyRunning,  // a running server was left as it was
  kStartFailed,     // nothing is left running (the log says why)
};

// What became of an accepted connection; it is closed in every case but
// the first.
enum class AddResult {
  kServing,    // in the set, and served from now on
  kRefused,    // a connection cap refused it
  kNotServed,  // memory, the set or a thread could not be had
};

class CWebServer {
 public:
  // log: where the engine's lines go; it outlives the server.
  CWebServer(CRequestHandler& handler, CServerLog& log);
  ~CWebServer();  // shuts a running server down first
  CWebServer(const CWebServer&) = delete;
  CWebServer& operator=(const CWebServer&) = delete;

  RunResult Run(int port, unsigned idleTimeoutMs);
  // True when a running server was stopped, false when it was not running.
  // Returns only after every connection has been answered or closed and
  // every thread of the server has ended.
  bool Shutdown();

  // Connection caps and the head deadline, set before Run.
  void SetLimits(const ServerLimits& limits) { m_limits = limits; }

  // The local address to listen on, set before Run.
  void SetAddress(const sockaddr* address, socklen_t length, int family, int socketType = SOCK_STREAM,
                  int protocol = 0);

  int Port() const { return m_nPort; }            // the port asked for
  int BoundPort() const { return m_nBoundPort; }  // the port really bound (for port 0)
  std::size_t ClientCount() const { return static_cast<std::size_t>(m_nClients.load()); }
  // The threads that serve the loops, and those of them waiting for a
  // ready connection; the workers, fixed while the server runs.
  std::size_t WorkerCount() const { return m_workers.ThreadCount(); }
  std::size_t WaitingForWorkers() const { return m_workers.Queued(); }
  std::size_t PoolThreadCount() const { return static_cast<std::size_t>(m_nThreads.load()); }
  std::size_t IdleThreadCount() const { return static_cast<std::size_t>(std::max(0, m_nIdle.load())); }
  // How long a loop's thread with nothing to serve waits before it ends; the
  // default suits everything but tests of the pool itself. Set before Run.
  void SetParkIdleTimeout(int ms) { m_nParkIdleMs = ms; }
  // How often a loop's wait ran out while it still had a connection, so
  // that its thread stayed.
  std::size_t KeptIdleWaits() const { return m_nKeptIdleWaits.load(); }
  // How many rounds the helper thread has made over the connections'
  // deadlines: one made after a deadline passed has ended its connection.
  std::size_t DeadlineSweeps() const { return m_nDeadlineSweeps.load(); }
  // How often a failed accept (out of descriptors) paused its taker.
  std::size_t AcceptPauses() const { return m_nAcceptPauses.load(); }
  bool IsRunning() const { return m_bRunning; }
  CServerLog& Log() { return m_log; }

 private:
  using ReceiveSpace = std::array<char, kReceiveBufferSize>;

  unsigned AcceptThread();
  // Puts each loop's listener into its set and into the accept thread's,
  // which holds it while the loop has no thread.
  bool ShareListeners(int acceptSet);
  // Takes them out of the loops' sets; returns once no loop accepts any more.
  void WithdrawListeners();
  void CloseListeners();
  // On a loop's thread, when its listening socket is ready in its set. The
  // connection the loop keeps for itself, if any, is in no set yet: the
  // thread serves it at once, as its request has most likely come with it.
  CLoopEntry* AcceptInLoop(CEventLoop& loop);
  // Called by the helper thread: loops that paused accepting take part again.
  void ResumeAccepting();
  // The loop that serves a connection the accept thread took from the
  // listener of a loop without a thread.
  CEventLoop& HomeFor(CEventLoop& listening);
  // Under m_csPool and the loop's lock: the loop got its thread (started)
  // or lost it; its listener leaves the accept thread's set or comes back.
  void CountLoopThread(CEventLoop& loop, bool started);
  // Caps, then the connection into the client list; null when it was
  // closed instead (result says why).
  CLoopEntry* Register(int socket, const std::string& clientAddress, AddResult& result);
  // Makes loop its home, armed but in no set: for its loop's thread to step.
  void Keep(CLoopEntry& connection, CEventLoop& loop);
  // Into loop's set; with needsThread, the loop gets a thread if it has none.
  AddResult Enter(CLoopEntry& connection, CEventLoop& loop, bool needsThread);
  unsigned HelperThread();
  unsigned LoopThread(CEventLoop& loop);
  ConnectionWait Step(CLoopEntry& connection, std::uint32_t events, std::unique_ptr<CConnectionBuffers>& spare,
                      ReceiveSpace& receive);
  // After a step: the connection waits for next, at a worker or in its set,
  // or ends.
  void GoOn(CLoopEntry& connection, ConnectionWait next, std::unique_ptr<CConnectionBuffers>& spare);
  // Out of its set and to a worker; false when none can take it.
  bool ToWorker(CLoopEntry& connection);
  // On a worker: the answer, then back to the connection's loop.
  void AnswerOnWorker(CLoopEntry& connection);
  // On a loop's thread, when its answered event is set.
  void TakeAnswered(CEventLoop& loop, std::unique_ptr<CConnectionBuffers>& spare);
  // Makes the connection wait in its loop's set for what its next step
  // needs (again, when put back). False when the set refuses it.
  bool Arm(CLoopEntry& connection, ConnectionWait next, std::unique_ptr<CConnectionBuffers>& spare);
  // On its loop's thread, before the connection first waits for a next
  // request: it may move to a fuller loop.
  void SettleConnection(CLoopEntry& connection);
  // Unregisters the connection, counts it out of the caps and frees it,
  // which closes its socket. Only the thread that steps it calls this.
  void RemoveClient(CLoopEntry& connection);
  void ExpireConnections(bool all);
  void DropUnservedConnections();
  // Under m_csPool and the loop's lock.
  bool StartLoopThread(CEventLoop& loop);
  // True when the loop's thread is to end: told to, or nothing to serve.
  bool EndLoopThread(CEventLoop& loop, bool told);
  bool OpenLoops();
  void StopLoops();
  // The thread behind handle ends: the helper thread joins it.
  void Retire(std::shared_ptr<CThread> handle);
  bool LaunchAndAwait(CThread& thread, unsigned (CWebServer::*procedure)(), const char* startFailure,
                      const char* noAnswer);
  // Sets the shutdown event and waits for every thread of this server.
  void StopThreads();
  void ReapFinished(int timeoutMs);

  CRequestHandler& m_handler;
  // The handler's open files, asked once: an accept that finds no
  // descriptor left empties them, and then nothing may need one, not even
  // a sanitizer's look at the handler behind a virtual call.
  COpenFileCache* const m_pOpenFiles;
  CServerLog& m_log;
  CThread m_hAcceptThread;
  CThread m_hHelperThread;
  std::unique_ptr<CEvent> m_shutdownEvent;
  std::unique_ptr<CEvent> m_hStartupEvent;

  std::unique_ptr<CEvent> m_poolStopEvent;  // in every set: once set, every loop's thread ends
  std::list<std::unique_ptr<CLoopEntry>> m_clients;
  std::atomic<int> m_nClients{0};
  std::atomic<bool> m_bStopping{false};  // connections end instead of waiting again
  CAdaptiveMutex m_csClients;            // taken by every connection's start and end

  std::vector<std::unique_ptr<CEventLoop>> m_loops;  // fixed while the server runs
  std::atomic<unsigned> m_nNextLoop{0};
  std::atomic<int> m_nAccepting{0};  // loops' threads inside AcceptInLoop
  bool m_bPoolStopping = false;
  std::mutex m_csPool;
  std::atomic<int> m_nThreads{0};  // the loops' threads
  std::atomic<int> m_nIdle{0};     // those waiting in their sets
  std::atomic<std::size_t> m_nKeptIdleWaits{0};
  std::atomic<std::size_t> m_nDeadlineSweeps{0};
  std::atomic<std::size_t> m_nAcceptPauses{0};
  // Under m_csPool: the accept thread's set while it may be changed, and the
  // loops that have a thread.
  int m_acceptSet = -1;
  int m_nLoopsWithThread = 0;

  std::list<std::shared_ptr<CThread>> m_finished;
  std::mutex m_csFinished;
  int m_nParkIdleMs = kParkIdleMs;
  int m_nPort = 0;
  std::atomic<int> m_nBoundPort{0};
  unsigned m_nIdleTimeout = 0;
  bool m_bRunning = false;
  std::atomic<bool> m_bStartFailed{false};
  sockaddr_storage m_address{};
  socklen_t m_addressLength = 0;
  int m_addressFamily = AF_INET;
  int m_socketType = SOCK_STREAM;
  int m_protocol = 0;
  ServerLimits m_limits;
  CWorkerPool m_workers;  // from Run until every connection has ended
  CConnectionCaps m_caps;
};

// Logs the start, resolves the passive IPv4 address for the port and runs
// the server on it. True when it listens. An address that cannot be
// resolved leaves a text for the user in errorText (when given).
bool StartWebServer(CWebServer& server, int port, unsigned idleTimeoutMs = kIdleTimeoutMs,
                    std::string* errorText = nullptr);
// The computer's lower-cased name and its first numeric IPv4 address,
// "127.0.0.1" when the name does not resolve.
void LookupHostAddress(std::string& computerName, std::string& address);

}  // namespace velto

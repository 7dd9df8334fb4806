#pragma once
// The HTTP server engine: the listening socket, the accept thread, the
// helper thread that reaps finished connection threads, and one thread per
// connection. It hands each complete request to a CRequestHandler.

#include <sys/socket.h>

#include <atomic>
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
#include "server/ConnectionCaps.h"
#include "server/ServerLog.h"

namespace velto {

struct ClientStartBlock;
class CParkedThread;

// A registered connection thread.
struct ClientEntry {
  std::shared_ptr<CThread> thread;
  unsigned long id;
};

// A connection thread that has served its connection waits this long for
// the next one before it ends, so a burst's threads are gone soon after it.
constexpr int kParkIdleMs = 5000;
// At most this many threads wait between connections; more end at once.
constexpr std::size_t kMaxParkedThreads = 512;

// What Run did.
enum class RunResult {
  kRunning,         // the accept and helper threads are up
  kAlreadyRunning,  // a running server was left as it was
  kStartFailed,     // nothing is left running (the log says why)
};

// What became of a connection handed to AddClient; it is closed in every
// case but the first.
enum class AddResult {
  kServing,     // registered, and served from now on
  kRefused,     // a connection cap refused it
  kNotServed,   // memory or a thread could not be had
};

class CWebServer {
 public:
  explicit CWebServer(CRequestHandler& handler);
  ~CWebServer();  // shuts a running server down first
  CWebServer(const CWebServer&) = delete;
  CWebServer& operator=(const CWebServer&) = delete;

  RunResult Run(int port, unsigned idleTimeoutMs);
  // 1 when a running server was stopped, 0 when it was not running. Returns
  // only after every connection thread has unregistered and ended.
  int Shutdown();

  AddResult AddClient(int socket, const std::string& clientAddress);
  // Unregisters the connection and frees it. True when the calling thread
  // is parked in parking for the next connection; false when it is to end.
  bool RemoveClient(ClientStartBlock* block, unsigned long threadId, std::shared_ptr<CParkedThread>& parking);

  // Connection caps and the head deadline, set before Run.
  void SetLimits(const ServerLimits& limits) { m_limits = limits; }
  const ServerLimits& Limits() const { return m_limits; }

  // The local address to listen on, set before Run.
  void SetAddress(const sockaddr* address, socklen_t length, int family, int socketType = SOCK_STREAM,
                  int protocol = 0);

  int Port() const { return m_nPort; }            // the port asked for
  int BoundPort() const { return m_nBoundPort; }  // the port really bound (for port 0)
  std::size_t ClientCount();
  std::size_t ParkedCount();
  // How long a parked thread waits for a connection; the default suits
  // everything but tests of the park itself.
  void SetParkIdleTimeout(int ms) { m_nParkIdleMs = ms; }
  bool IsRunning() const { return m_bRunning; }
  const std::string& ListenMessage() const { return m_strListenMessage; }

 private:
  unsigned AcceptThread();
  unsigned HelperThread();
  unsigned ClientThread(ClientStartBlock* block);
  void ServeConnection(ClientStartBlock* block);
  ClientStartBlock* AwaitNextClient(CParkedThread& parked);
  // The thread behind handle ends: the helper thread joins it.
  void Retire(std::shared_ptr<CThread> handle);
  void EndParkedThreads();
  bool LaunchAndAwait(CThread& thread, unsigned (CWebServer::*procedure)(), const char* startFailure,
                      const char* noAnswer);
  // Sets the shutdown event and waits for every thread of this server.
  void StopThreads();
  void ReapFinished(int timeoutMs);

  CRequestHandler& m_handler;
  CThread m_hAcceptThread;
  CThread m_hHelperThread;
  std::unique_ptr<CEvent> m_hShutdownEvent;
  std::unique_ptr<CEvent> m_hStartupEvent;
  std::list<ClientEntry> m_clients;
  std::list<std::shared_ptr<CThread>> m_finished;
  // Under m_csClients: the parked threads, the latest last (it is handed the
  // next connection, so the others time out when the load falls), and
  // whether the server stops, when no thread parks any more.
  std::vector<std::shared_ptr<CParkedThread>> m_parked;
  bool m_bStopping = false;
  std::atomic<unsigned> m_nLastParked{0};  // counts every parking, read unlocked
  int m_nParkIdleMs = kParkIdleMs;
  CAdaptiveMutex m_csClients;  // taken by every connection's start and end
  std::mutex m_csFinished;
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
  std::string m_strListenMessage;
  ServerLimits m_limits;
  CConnectionCaps m_caps;
};

// Logs the start, resolves the passive IPv4 address for the port and runs
// the server on it. Nonzero when it listens. An address that cannot be
// resolved leaves a text for the user in errorText (when given).
int StartWebServer(CWebServer& server, int port, unsigned idleTimeoutMs = kIdleTimeoutMs,
                   std::string* errorText = nullptr);
// The computer's lower-cased name and its first numeric IPv4 address,
// "127.0.0.1" when the name does not resolve. Always nonzero.
int LookupHostAddress(std::string& computerName, std::string& address);

}  // namespace velto

#pragma once
// The HTTP server engine: the listening socket, the accept thread, the
// helper thread that reaps finished connection threads, and one thread per
// connection. It hands each complete request to a CRequestHandler.

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>

#include "http/RequestHandler.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "server/ServerLog.h"

namespace velto {

class CConnection;
struct ClientStartBlock;

class CWebServer : public CServerLog {
 public:
  explicit CWebServer(CRequestHandler& handler);
  ~CWebServer() override;

  // 1 when the accept and helper threads are up, 0 otherwise.
  int Run(int port, unsigned idleTimeoutMs);
  // 1 when a running server was stopped, 0 when it was not running. Returns
  // only after every connection thread has unregistered.
  int Shutdown();

  int AddClient(int socket, const std::string& clientAddress);
  void RemoveClient(ClientStartBlock* block, unsigned long threadId);

  // The local address to listen on, set before Run.
  void SetAddress(const sockaddr* address, socklen_t length, int family);

  int Port() const { return m_nPort; }           // the port asked for
  int BoundPort() const { return m_nBoundPort; }  // the port really bound (for port 0)
  std::size_t ClientCount();
  bool IsRunning() const { return m_bRunning; }

 private:
  unsigned AcceptThread();
  unsigned HelperThread();
  unsigned ClientThread(ClientStartBlock* block);
  void StopThreads();

  CRequestHandler& m_handler;
  CThread m_hAcceptThread;
  CThread m_hHelperThread;
  std::unique_ptr<CEvent> m_hShutdownEvent;
  std::unique_ptr<CEvent> m_hStartupEvent;
  struct ClientEntry { std::shared_ptr<CThread> thread; unsigned long id; };
  std::list<ClientEntry> m_clients;
  std::list<std::shared_ptr<CThread>> m_finished;
  std::mutex m_csClients;
  std::mutex m_csFinished;
  int m_nPort = 0;
  std::atomic<int> m_nBoundPort{0};
  unsigned m_nIdleTimeout = 0;
  bool m_bRunning = false;
  std::atomic<bool> m_bStartFailed{false};
  sockaddr_storage m_address{};
  socklen_t m_addressLength = 0;
  int m_addressFamily = 0;
  std::string m_strListenMessage;
};

// Resolves the passive IPv4 address for the port and runs the server on it
// with the given idle time-out. Nonzero when it listens.
int StartWebServer(CWebServer& server, int port, unsigned idleTimeoutMs = 300000);
// The computer's lower-cased name and its first numeric IPv4 address,
// "127.0.0.1" when the name does not resolve. Always nonzero.
int LookupHostAddress(std::string& computerName, std::string& address);

}  // namespace velto

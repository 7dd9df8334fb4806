#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "platform/AsciiCase.h"
#include "server/ClientStartBlock.h"
#include "server/SendLoop.h"
#include "server/WebServer.h"

namespace velto {

namespace {

// Bytes read while a response is still going out are kept up to this size;
// beyond it the socket is not read, so the kernel holds the rest for later.
constexpr std::size_t kHeldLimit = 64 * 1024;
// How long a connection that the server closes after its response goes on
// reading what the client still sends, so that the kernel does not answer
// those bytes with a reset that could destroy the response in flight.
constexpr int kLingerMs = 2000;

bool AsksForKeepAlive(const CRequest& request) {
  return AsciiLower(request.GetHeader("Connection")).starts_with("keep-alive");
}

// One connection from its first byte to its end: receive, parse, dispatch,
// send, and either wait for the next request or end.
class CConnectionLoop {
 public:
  CConnectionLoop(ClientStartBlock& block, CRequestHandler& handler, const CEvent& shutdown, unsigned idleTimeoutMs)
      : m_socket(block.socket), m_connection(*block.connection), m_handler(handler),
        m_clientAddress(block.clientAddress), m_shutdown(shutdown), m_nIdleTimeout(idleTimeoutMs) {}

  void Run() {
    Serve();
    if (m_bLinger) Linger();
  }

 private:
  void Serve() {
    for (;;) {
      short wanted = 0;
      if (!m_bPeerDone && (!m_bSendPending || m_connection.m_held.size() < kHeldLimit)) wanted |= POLLIN;
      // Room to send is asked for only while a send is pending, so an idle
      // connection costs nothing.
      if (m_bSendPending) wanted |= POLLOUT;
      pollfd waits[2] = {{m_socket, wanted, 0}, {m_shutdown.Fd(), POLLIN, 0}};
      int ready = poll(waits, 2, m_nIdleTimeout == 0 ? -1 : static_cast<int>(m_nIdleTimeout));
      if (ready < 0) {
        if (errno == EINTR) continue;
        CServerLog::Log(3, "WSAWaitForMultipleEvents(...) failure, ClientThread: %d", errno);
        return;
      }
      if (ready == 0 || waits[1].revents) return;  // idle, or the server stops

      short events = waits[0].revents;
      if ((events & POLLIN) && !OnIncomingData()) return;
      if ((events & POLLOUT) && m_bSendPending && !OnRoomToSend()) return;
      if ((events & (POLLERR | POLLHUP | POLLNVAL)) && !(events & POLLIN)) return;  // closure
    }
  }

  void Linger() {
    shutdown(m_socket, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLingerMs);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd waits[2] = {{m_socket, POLLIN, 0}, {m_shutdown.Fd(), POLLIN, 0}};
      int ready = poll(waits, 2, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || waits[1].revents) return;
      ssize_t n = recv(m_socket, m_connection.m_recv.data(), m_connection.m_recv.size(), 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
  }

  // The response is out and the connection ends by the server's choice.
  bool EndAfterResponse() {
    m_bLinger = true;
    return false;
  }

  // False when the connection is to end.
  bool OnIncomingData() {
    ssize_t n = recv(m_socket, m_connection.m_recv.data(), m_connection.m_recv.size(), 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
      // A socket error here is final on this platform: waiting on would spin.
      CServerLog::Log(3, "WSARecv(...) failure, ClientThread: %d", errno);
      return false;
    }
    if (n == 0) {
      // The peer has finished sending; a response still going out is completed.
      m_bPeerDone = true;
      if (!m_bSendPending) CServerLog::Log(3, "The Request method is null.");
      return m_bSendPending;
    }
    if (m_bSendPending) {
      // Parsed once the pending response is out: the request being answered
      // is neither dispatched again nor cut short.
      m_connection.m_held.append(m_connection.m_recv.data(), static_cast<std::size_t>(n));
      return true;
    }
    return ProcessBytes(m_connection.m_recv.data(), static_cast<int>(n));
  }

  bool OnRoomToSend() {
    switch (SendPending(m_socket, m_connection.m_response)) {
      case SendResult::kWouldBlock:
        return true;
      case SendResult::kFailed:
        return false;
      case SendResult::kAllSent:
        break;
    }
    m_bSendPending = false;
    if (m_bCloseAfterSend) return EndAfterResponse();
    FinishRequest();
    if (m_connection.m_held.empty()) return !m_bPeerDone;
    std::string held;
    held.swap(m_connection.m_held);
    return ProcessBytes(held.data(), static_cast<int>(held.size()));
  }

  // Parses the bytes of one receive and answers every request they complete.
  bool ProcessBytes(const char* data, int n) {
    int pos = 0;
    for (;;) {
      if (!m_connection.m_pRequest) m_connection.m_pRequest = std::make_unique<CRequest>();
      CRequest& request = *m_connection.m_pRequest;
      CRequestParser& parser = m_connection.m_parser;
      parser.Feed(request, data, n, pos);

      if (parser.IsRejected()) return AnswerRejected();
      // A request line still incomplete waits for the next receive.
      if (parser.m_nState == CRequestParser::kRequestLine) return !m_bPeerDone;
      if (request.m_strMethod.empty()) {
        CServerLog::Log(3, "The Request method is null.");
        return false;
      }
      if (!parser.IsComplete()) return !m_bPeerDone;

      if (AsksForKeepAlive(request)) m_bKeepAlive = true;  // never cleared on this connection
      CResponse& response = m_connection.m_response;
      response.Reset();
      response.m_bKeepAlive = m_bKeepAlive;
      m_handler.Dispatch(request, response, m_bKeepAlive, m_clientAddress);
      m_bCloseAfterSend = !(m_bKeepAlive && response.m_bKeepAlive);

      // Only a GET without a body is followed by the next request's bytes;
      // after a HEAD or POST they are dropped and the client sends again.
      bool pipelined = pos < n && request.m_strMethod == "GET" && request.m_nContentLength == 0 && !m_bCloseAfterSend;

      switch (SendPending(m_socket, response)) {
        case SendResult::kWouldBlock:
          m_bSendPending = true;
          if (pipelined) m_connection.m_held.insert(0, data + pos, static_cast<std::size_t>(n - pos));
          return true;
        case SendResult::kFailed:
          return false;
        case SendResult::kAllSent:
          break;
      }
      if (m_bCloseAfterSend) return EndAfterResponse();
      FinishRequest();
      if (!pipelined) return !m_bPeerDone;
    }
  }

  // A request past the size limits gets 400 and the connection is closed.
  bool AnswerRejected() {
    CResponse& response = m_connection.m_response;
    response.Reset();
    response.m_bKeepAlive = false;
    response.SendError(400);
    m_bCloseAfterSend = true;
    m_connection.m_held.clear();
    switch (SendPending(m_socket, response)) {
      case SendResult::kAllSent:
        return EndAfterResponse();
      case SendResult::kFailed:
        return false;
      case SendResult::kWouldBlock:
        break;
    }
    m_bSendPending = true;
    m_bPeerDone = true;  // nothing more is read from this client
    return true;
  }

  void FinishRequest() {
    m_connection.m_pRequest.reset();
    m_connection.m_parser.Reset();
    m_connection.m_response.Reset();
  }

  int m_socket;
  CConnection& m_connection;
  CRequestHandler& m_handler;
  const std::string& m_clientAddress;
  const CEvent& m_shutdown;
  unsigned m_nIdleTimeout;
  bool m_bKeepAlive = false;
  bool m_bSendPending = false;
  bool m_bCloseAfterSend = false;
  bool m_bPeerDone = false;  // the peer sent its last byte, or is not listened to
  bool m_bLinger = false;
};

}  // namespace

void CWebServer::ServeConnection(ClientStartBlock* block) {
  if (!block->connection) block->connection = std::make_unique<CConnection>();
  // A response's last small segment must not wait for the peer's ACK of the
  // one before; head and body are kept together by MSG_MORE instead.
  int on = 1;
  setsockopt(block->socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  CConnectionLoop(*block, m_handler, *m_hShutdownEvent, m_nIdleTimeout).Run();
}

}  // namespace velto

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <optional>
#include <string_view>

#include "platform/AsciiCase.h"
#include "platform/Trim.h"
#include "server/ClientStartBlock.h"
#include "server/SendLoop.h"
#include "server/WebServer.h"

namespace velto {

namespace {

using Clock = std::chrono::steady_clock;

bool AsksForKeepAlive(const CRequest& request) {
  return AsciiLower(request.GetHeader("Connection")).starts_with("keep-alive");
}

// "close" among the Connection header's options ends the connection after
// this response, whatever came before.
bool AsksToClose(const CRequest& request) {
  const std::string value = request.GetHeader("Connection");
  for (std::size_t start = 0; start <= value.size();) {
    std::size_t comma = value.find(',', start);
    std::string_view option = TrimBlanks(std::string_view(value).substr(start, comma - start));
    if (EqualsNoCase(option, "close")) return true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return false;
}

// One connection from its first byte to its end: receive, parse, dispatch,
// send, and either wait for the next request or end.
class CConnectionLoop {
 public:
  CConnectionLoop(ClientStartBlock& block, CRequestHandler& handler, const CEvent& shutdown, unsigned idleTimeoutMs,
                  unsigned headerTimeoutMs)
      : m_socket(block.socket), m_connection(*block.connection), m_handler(handler),
        m_clientAddress(block.clientAddress), m_shutdown(shutdown), m_nIdleTimeout(idleTimeoutMs),
        m_nHeaderTimeout(headerTimeoutMs) {}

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
      // A peer that keeps sending must not outrun the deadline either.
      if (m_headDeadline && Clock::now() >= *m_headDeadline) return;
      pollfd waits[2] = {{m_socket, wanted, 0}, {m_shutdown.Fd(), POLLIN, 0}};
      int ready = poll(waits, 2, WaitLimitMs());
      if (ready < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        CServerLog::Log(LogLevel::kError, "poll(...) failure, ClientThread: %d (%s)", error, ErrnoText(error));
        return;
      }
      if (ready == 0 || waits[1].revents) return;  // idle, the head deadline, or the server stops

      short events = waits[0].revents;
      if ((events & POLLIN) && !OnIncomingData()) return;
      if ((events & POLLOUT) && m_bSendPending && !OnRoomToSend()) return;
      if ((events & (POLLERR | POLLHUP | POLLNVAL)) && !(events & POLLIN)) return;  // closure
    }
  }

  // The idle time-out, or less while a request head is arriving: a head
  // must be in whole by its deadline however slowly its bytes come.
  int WaitLimitMs() const {
    int limit = m_nIdleTimeout == 0 ? -1 : static_cast<int>(m_nIdleTimeout);
    if (!m_headDeadline) return limit;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_headDeadline - Clock::now()).count();
    int headLeft = static_cast<int>(std::max<long long>(0, left));
    return limit < 0 ? headLeft : std::min(limit, headLeft);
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
      const int error = errno;
      CServerLog::Log(LogLevel::kError, "recv(...) failure, ClientThread: %d (%s)", error, ErrnoText(error));
      return false;
    }
    if (n == 0) {
      // The peer has finished sending; a response still going out is completed.
      m_bPeerDone = true;
      if (!m_bSendPending) CServerLog::Log(LogLevel::kError, "The Request method is null.");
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
      bool inHead = parser.m_nState < CRequestParser::kBody;
      if (inHead && pos < n && !m_headDeadline)
        m_headDeadline = Clock::now() + std::chrono::milliseconds(m_nHeaderTimeout);
      parser.FeedHead(request, data, n, pos);

      if (parser.IsRejected()) return AnswerRejected(parser.RejectStatus());
      // A request line still incomplete waits for the next receive.
      if (parser.m_nState == CRequestParser::kRequestLine) return !m_bPeerDone;
      if (request.m_strMethod.empty()) {
        CServerLog::Log(LogLevel::kError, "The Request method is null.");
        return false;
      }
      if (parser.m_nState >= CRequestParser::kBody) m_headDeadline.reset();
      if (inHead && parser.m_nState == CRequestParser::kBody && AnswerBeforeBody(request)) return AnswerEarly();
      parser.Feed(request, data, n, pos);
      if (!parser.IsComplete()) return !m_bPeerDone;

      if (AsksForKeepAlive(request)) m_bKeepAlive = true;  // never cleared on this connection
      bool keepAlive = m_bKeepAlive && !AsksToClose(request);
      CResponse& response = m_connection.m_response;
      response.Reset();
      response.m_bKeepAlive = keepAlive;
      m_handler.Dispatch(request, response, keepAlive, m_clientAddress);
      m_bCloseAfterSend = !(keepAlive && response.m_bKeepAlive);

      // The parser stopped right after this request: whatever follows is the
      // next one, whichever method this was.
      bool pipelined = pos < n && !m_bCloseAfterSend;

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

  // A request whose head the handler answers before its body is read, such
  // as a refused remote client's: the body would cost memory for nothing.
  bool AnswerBeforeBody(CRequest& request) {
    CResponse& response = m_connection.m_response;
    response.Reset();
    response.m_bKeepAlive = false;
    return m_handler.AnswerBeforeBody(request, response, m_clientAddress);
  }

  // A request past the size limits or with a body it cannot frame gets its
  // error, and the connection is closed: its unread bytes are not a request.
  bool AnswerRejected(int status) {
    CResponse& response = m_connection.m_response;
    response.Reset();
    response.m_bKeepAlive = false;
    response.SendError(status);
    return AnswerEarly();
  }

  // Sends the response already written and closes: nothing more is read.
  bool AnswerEarly() {
    CResponse& response = m_connection.m_response;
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
  unsigned m_nHeaderTimeout;
  std::optional<Clock::time_point> m_headDeadline;  // while a request head is arriving
  bool m_bKeepAlive = false;
  bool m_bSendPending = false;
  bool m_bCloseAfterSend = false;
  bool m_bPeerDone = false;  // the peer sent its last byte, or is not listened to
  bool m_bLinger = false;
};

}  // namespace

void CWebServer::ServeConnection(ClientStartBlock* block) {
  // A response's last small segment must not wait for the peer's ACK of the
  // one before; head and body are kept together by MSG_MORE instead.
  int on = 1;
  setsockopt(block->socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // No exception may leave the thread: a failed allocation ends this
  // connection only, and the server goes on.
  try {
    if (!block->connection) block->connection = std::make_unique<CConnection>();
    CConnectionLoop(*block, m_handler, *m_hShutdownEvent, m_nIdleTimeout, m_limits.headerTimeoutMs).Run();
  } catch (const std::exception& failure) {
    CServerLog::Log(LogLevel::kError, "Connection ended by a failure, ClientThread: %s", failure.what());
  } catch (...) {
    CServerLog::Log(LogLevel::kError, "Connection ended by a failure, ClientThread");
  }
}

}  // namespace velto

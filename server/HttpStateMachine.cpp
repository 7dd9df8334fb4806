#include "server/HttpStateMachine.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "http/AnswerWriter.h"
#include "http/ServerLimits.h"
#include "platform/AsciiCase.h"
#include "platform/Trim.h"
#include "server/SendLoop.h"
#include "server/ServerLog.h"

namespace velto {

namespace {

bool AsksForKeepAlive(const CRequest& request) {
  return AsciiLower(request.GetHeader("connection")).starts_with("keep-alive");
}

// "close" among the Connection header's options ends the connection after
// this response, whatever came before.
bool AsksToClose(const CRequest& request) {
  const std::string value = request.GetHeader("connection");
  for (std::size_t start = 0; start <= value.size();) {
    std::size_t comma = value.find(',', start);
    std::string_view option = TrimBlanks(std::string_view(value).substr(start, comma - start));
    if (EqualsNoCase(option, "close")) return true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return false;
}

// The client knows that this response ends the connection, so it sends
// nothing after its request: it asked to close, or spoke HTTP/1.0 without
// asking to keep the connection.
bool ClientExpectsClose(const CRequest& request, bool keptAlive) {
  return AsksToClose(request) || (!keptAlive && EqualsNoCase(request.m_strVersion, "HTTP/1.0"));
}

}  // namespace

AnswerFraming CHttpStateMachine::FramingOf(const CRequest& request) const {
  return {.headOnly = request.IsHead(), .keepAlive = m_bAnswerKeepAlive};
}

CHttpStateMachine::CHttpStateMachine(int socket, CPeer peer, CRequestHandler& handler, CServerLog& log,
                                     unsigned idleTimeoutMs, unsigned headerTimeoutMs)
    : m_socket(socket),
      m_peer(std::move(peer)),
      m_handler(handler),
      m_log(log),
      m_nIdleTimeout(idleTimeoutMs),
      m_nHeaderTimeout(headerTimeoutMs),
      m_lastStep(Clock::now()) {}

// The buffers are lent for one step; the idle time-out counts from its end.
class CHttpStateMachine::StepScope {
 public:
  StepScope(CHttpStateMachine& loop, CConnectionBuffers& buffers) : m_loop(loop) { loop.m_pConnection = &buffers; }
  ~StepScope() {
    m_loop.m_pConnection = nullptr;
    m_loop.m_lastStep = Clock::now();
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  CHttpStateMachine& m_loop;
};

ConnectionWait CHttpStateMachine::Step(std::uint32_t events, CConnectionBuffers& buffers, char* receive,
                                       std::size_t receiveSize) {
  StepScope scope(*this, buffers);

  if (m_bLinger) return Linger(receive, receiveSize);
  // A peer that keeps sending must not outrun the head deadline either.
  if (m_headDeadline && Clock::now() >= *m_headDeadline) return ConnectionWait::kEnd;
  if ((events & EPOLLIN) && !OnIncomingData(receive, receiveSize)) return Finish();
  if ((events & EPOLLOUT) && m_bSendPending && !OnRoomToSend()) return Finish();
  if ((events & (EPOLLERR | EPOLLHUP)) && !(events & EPOLLIN)) return ConnectionWait::kEnd;  // closure
  return NextWait();
}

CHttpStateMachine::Clock::time_point CHttpStateMachine::Deadline() const {
  if (m_lingerDeadline) return *m_lingerDeadline;
  Clock::time_point deadline = Clock::time_point::max();
  if (m_nIdleTimeout != 0) deadline = m_lastStep + std::chrono::milliseconds(m_nIdleTimeout);
  // A head must be in whole by its deadline however slowly its bytes come.
  if (m_headDeadline) deadline = std::min(deadline, *m_headDeadline);
  return deadline;
}

bool CHttpStateMachine::HoldsNothing(const CConnectionBuffers& buffers) const {
  return !m_bSendPending && !m_bLinger && !buffers.m_pRequest && buffers.m_held.empty() &&
         buffers.m_parser.m_nState == CRequestParser::kRequestLine && buffers.m_parser.m_strLine.empty();
}

// The step ended the connection's service: lingering, or its end.
ConnectionWait CHttpStateMachine::Finish() {
  if (!m_bLinger) return ConnectionWait::kEnd;
  shutdown(m_socket, SHUT_WR);
  m_lingerDeadline = Clock::now() + std::chrono::milliseconds(kLingerMs);
  return ConnectionWait::kLinger;
}

ConnectionWait CHttpStateMachine::NextWait() const {
  if (m_bAtWorker) return ConnectionWait::kWork;
  const bool read = !m_bPeerDone && (!m_bSendPending || m_pConnection->m_held.size() < kHeldLimit);
  // Room to send is asked for only while a send is pending, so an idle
  // connection costs nothing.
  if (m_bSendPending) return read ? ConnectionWait::kReadWrite : ConnectionWait::kWrite;
  return read ? ConnectionWait::kRead : ConnectionWait::kEnd;
}

// Reads what the client still sends after the server's last response and
// drops it, until the client closes or the linger time is over.
ConnectionWait CHttpStateMachine::Linger(char* receive, std::size_t receiveSize) {
  // A client that keeps sending gets its turn again later, after the other
  // ready connections.
  for (int reads = 0; reads < kLingerReadsAStep; ++reads) {
    if (Clock::now() >= *m_lingerDeadline) return ConnectionWait::kEnd;
    ssize_t n = recv(m_socket, receive, receiveSize, 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ConnectionWait::kLinger;
    return ConnectionWait::kEnd;
  }
  return ConnectionWait::kLinger;
}

// The response is out and the connection ends by the server's choice. A
// close with unread bytes makes the kernel answer with a reset that can
// destroy the response still in flight, so such a connection lingers; one
// whose client sent its last request whole and expects the close is closed
// at once, as the client closes its side anyway. A receive that filled the
// space may have left bytes in the socket.
bool CHttpStateMachine::EndAfterResponse() {
  m_bLinger = !(m_bClientExpectsClose && !m_bReceiveFilled && m_pConnection->m_held.empty());
  return false;
}

// False when the connection is to end.
bool CHttpStateMachine::OnIncomingData(char* receive, std::size_t receiveSize) {
  CConnectionBuffers& connection = *m_pConnection;
  ssize_t n = recv(m_socket, receive, receiveSize, 0);
  m_bReceiveFilled = n == static_cast<ssize_t>(receiveSize);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
    // A socket error here is final on this platform: waiting on would spin.
    const int error = errno;
    m_log.Log(LogLevel::kError, "recv(...) failure, ClientThread: %d (%s)", error, ErrnoText(error));
    return false;
  }
  if (n == 0) {
    // The peer has finished sending; a response still going out is completed.
    m_bPeerDone = true;
    if (!m_bSendPending) m_log.Log(LogLevel::kError, "The Request method is null.");
    return m_bSendPending;
  }
  if (m_bSendPending) {
    // Parsed once the pending response is out: the request being answered
    // is neither dispatched again nor cut short.
    connection.m_held.append(receive, static_cast<std::size_t>(n));
    return true;
  }
  return ProcessBytes(receive, static_cast<int>(n));
}

bool CHttpStateMachine::OnRoomToSend() {
  CConnectionBuffers& connection = *m_pConnection;
  switch (SendPending(m_socket, connection.m_response, m_log)) {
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
  if (connection.m_held.empty()) return !m_bPeerDone;
  std::string held;
  held.swap(connection.m_held);
  return ProcessBytes(held.data(), static_cast<int>(held.size()));
}

// Parses the bytes of one receive and answers every request they complete.
bool CHttpStateMachine::ProcessBytes(const char* data, int n) {
  CConnectionBuffers& connection = *m_pConnection;
  int pos = 0;
  for (;;) {
    if (!connection.m_pRequest) connection.m_pRequest = std::make_unique<CRequest>();
    CRequest& request = *connection.m_pRequest;
    CRequestParser& parser = connection.m_parser;
    bool inHead = parser.m_nState < CRequestParser::kBody;
    if (inHead && pos < n && !m_headDeadline)
      m_headDeadline = Clock::now() + std::chrono::milliseconds(m_nHeaderTimeout);
    parser.FeedHead(request, data, n, pos);

    if (parser.IsRejected()) return AnswerRejected(parser.RejectStatus());
    // A request line still incomplete waits for the next receive.
    if (parser.m_nState == CRequestParser::kRequestLine) return !m_bPeerDone;
    if (request.m_strMethod.empty()) {
      m_log.Log(LogLevel::kError, "The Request method is null.");
      return false;
    }
    if (parser.m_nState >= CRequestParser::kBody) m_headDeadline.reset();
    if (inHead && parser.m_nState == CRequestParser::kBody && AnswerBeforeBody(request)) return AnswerEarly();
    parser.Feed(request, data, n, pos);
    // A body too long for memory without a sink, or one its sink could not keep.
    if (parser.IsRejected()) return AnswerRejected(parser.RejectStatus());
    if (!parser.IsComplete()) return !m_bPeerDone;

    if (AsksForKeepAlive(request)) m_bKeepAlive = true;  // never cleared on this connection
    m_bAnswerKeepAlive = m_bKeepAlive && !AsksToClose(request);
    CResponse& response = connection.m_response;
    std::optional<CAnswer> answer = m_handler.DispatchOnLoop(request, m_peer);
    if (!answer) {
      // What followed the request waits with it, as it would behind a
      // pending send.
      m_bAtWorker = true;
      m_bNothingFollowed = pos == n;
      connection.m_held.assign(data + pos, static_cast<std::size_t>(n - pos));
      return true;
    }
    WriteAnswer(std::move(*answer), FramingOf(request), response);
    AfterAnswer(request, pos == n);

    // The parser stopped right after this request: whatever follows is the
    // next one, whichever method this was.
    bool pipelined = pos < n && !m_bCloseAfterSend;

    switch (SendPending(m_socket, response, m_log)) {
      case SendResult::kWouldBlock:
        m_bSendPending = true;
        if (pipelined) connection.m_held.insert(0, data + pos, static_cast<std::size_t>(n - pos));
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

void CHttpStateMachine::AfterAnswer(const CRequest& request, bool nothingFollows) {
  m_bCloseAfterSend = !(m_bAnswerKeepAlive && m_pConnection->m_response.m_bKeepAlive);
  m_bClientExpectsClose = m_bCloseAfterSend && nothingFollows && ClientExpectsClose(request, m_bKeepAlive);
  if (m_bCloseAfterSend) HoldLastSegment();
}

void CHttpStateMachine::AnswerOnWorker(CConnectionBuffers& buffers) {
  const CRequest& request = *buffers.m_pRequest;
  WriteAnswer(m_handler.Dispatch(request, m_peer), FramingOf(request), buffers.m_response);
}

ConnectionWait CHttpStateMachine::Resume(CConnectionBuffers& buffers) {
  StepScope scope(*this, buffers);
  m_bAtWorker = false;
  AfterAnswer(*buffers.m_pRequest, m_bNothingFollowed);
  // Bytes after a last answer are no request; lingering reads them.
  if (m_bCloseAfterSend) buffers.m_held.clear();
  m_bSendPending = true;
  if (!OnRoomToSend()) return Finish();
  return NextWait();
}

ConnectionWait CHttpStateMachine::AnswerBusy(CConnectionBuffers& buffers) {
  WriteAnswer(m_handler.ErrorAnswer(503), FramingOf(*buffers.m_pRequest), buffers.m_response);
  return Resume(buffers);
}

// A request whose head the handler answers before its body is read, such
// as a refused remote client's: the body would cost memory for nothing.
bool CHttpStateMachine::AnswerBeforeBody(CRequest& request) {
  CEarlyAnswer early = m_handler.AnswerBeforeBody(request, m_peer);
  if (early.sink) request.m_pBodySink = std::move(early.sink);
  if (!early.answer) return false;
  WriteAnswer(std::move(*early.answer), {.headOnly = request.IsHead(), .keepAlive = false}, m_pConnection->m_response);
  return true;
}

// A request past the size limits or with a body it cannot frame gets its
// error, and the connection is closed: its unread bytes are not a request.
bool CHttpStateMachine::AnswerRejected(int status) {
  // The request was not read whole: its error page goes out as it is.
  WriteAnswer(m_handler.ErrorAnswer(status), {.headOnly = false, .keepAlive = false}, m_pConnection->m_response);
  return AnswerEarly();
}

// Sends the response already written and closes: nothing more is read.
bool CHttpStateMachine::AnswerEarly() {
  CResponse& response = m_pConnection->m_response;
  m_bCloseAfterSend = true;
  m_bClientExpectsClose = false;  // the rest of its request is still unread
  m_pConnection->m_held.clear();
  HoldLastSegment();
  switch (SendPending(m_socket, response, m_log)) {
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

// The connection's last response: its last segment waits for the FIN that
// follows it at once (the close, or the shut-down before lingering), and
// both go out as one, a segment less for each side to handle.
void CHttpStateMachine::HoldLastSegment() {
  int on = 1;
  setsockopt(m_socket, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
}

void CHttpStateMachine::FinishRequest() {
  m_pConnection->m_pRequest.reset();
  m_pConnection->m_parser.Reset();
  m_pConnection->m_response.Reset();
}

}  // namespace velto

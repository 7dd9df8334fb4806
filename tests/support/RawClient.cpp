/*
 * Speaks HTTP over one blocking socket and one receive buffer. Every read goes through
 * ReceiveMore, which appends to m_buffer; the public readers then take from its front or hand it
 * over whole, so bytes that came too early wait for the next call. Connect must come first and
 * starts with an empty buffer. The head parser is shared by ReadResponse, which works on a live
 * connection, and ParseResponse, which works on a text already complete.
 */
#include "tests/support/RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace velto::test {

namespace {

// Header names pass through here both when stored and when looked up, which makes the lookup blind
// to case. The unsigned char matters: tolower is undefined for negative values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Parses the head (up to and without the empty line) into the response.
bool ParseHead(std::string_view head, HttpResponse& out) {
  std::size_t lineEnd = head.find("\r\n");
  out.statusLine = std::string(head.substr(0, lineEnd));
  if (out.statusLine.rfind("HTTP/", 0) != 0) return false;
  std::size_t blank = out.statusLine.find(' ');
  if (blank == std::string::npos) return false;
  // In "HTTP/1.1 200 Ok" the blank is at 8; atoi reads from 9 and stops at the next blank, giving
  // 200.
  out.status = std::atoi(out.statusLine.c_str() + blank + 1);
  // lineEnd is the end of the line before. The last header line has no line break after it, as the
  // head comes without its empty line, so the search fails there and the loop ends after that
  // line.
  while (lineEnd != std::string_view::npos) {
    std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    out.headers[Lower(std::string(line.substr(0, colon)))] = std::string(value);
  }
  return true;
}

// An answer to HEAD may still name the Content-Length a GET would have, so waiting for those bytes
// would only run into the time-out.
bool HasNoBody(const HttpResponse& r, bool headRequest) {
  return headRequest || (r.status >= 100 && r.status < 200) || r.status == 204 || r.status == 304;
}

}  // namespace

std::string HttpResponse::Header(const std::string& name) const {
  auto found = headers.find(Lower(name));
  return found == headers.end() ? std::string() : found->second;
}

std::optional<HttpResponse> ParseResponse(const std::string& raw) {
  std::size_t headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::nullopt;
  HttpResponse out;
  if (!ParseHead(std::string_view(raw).substr(0, headEnd), out)) return std::nullopt;
  out.raw = raw;
  // All that follows the empty line counts as body; Content-Length is not compared with it.
  out.body = raw.substr(headEnd + 4);
  out.bodyLength = static_cast<long long>(out.body.size());
  return out;
}

RawClient::~RawClient() { Close(); }

RawClient::RawClient(RawClient&& other) noexcept
    : m_options(std::move(other.m_options)), m_fd(other.m_fd), m_buffer(std::move(other.m_buffer)),
      m_bPeerClosed(other.m_bPeerClosed) {
  // Only one object may own the descriptor, or both destructors would close it.
  other.m_fd = -1;
}

bool RawClient::Connect(int port) {
  Close();
  m_buffer.clear();
  m_bPeerClosed = false;
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return false;
  if (m_options.receiveBuffer > 0) {
    // Before connect, so that the window offered to the server is small.
    setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &m_options.receiveBuffer, sizeof m_options.receiveBuffer);
  }
  // Each Send leaves at once, so that pieces reach the server as segments of
  // their own instead of being gathered by the client's kernel.
  int noDelay = 1;
  setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  // The port is chosen at connect, per destination, rather than at bind
  // from the ports no socket holds at all: thousands of clients beside
  // other tests' closing connections would run out of those.
  int noPort = 1;
  setsockopt(m_fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &noPort, sizeof noPort);
  // The port stays 0, so the kernel picks one; only the source address is fixed, and that is what
  // the server sees as its client.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  if (inet_pton(AF_INET, m_options.localAddress.c_str(), &local.sin_addr) != 1 ||
      bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    Close();
    return false;
  }
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, m_options.serverAddress.c_str(), &server.sin_addr) != 1 ||
      connect(m_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    Close();
    return false;
  }
  return true;
}

bool RawClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // The kernel may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
    // turns a broken connection into an error instead of a SIGPIPE that would end the test
    // process.
    ssize_t sent = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool RawClient::SendPieces(const std::vector<std::string>& pieces, int pauseMs) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    if (!Send(pieces[i])) return false;
  }
  return true;
}

long RawClient::ReceiveMore(int timeoutMs) {
  // Once the close has been seen, later reads answer 0 at once instead of waiting. A client that
  // is not connected gives 0 as well.
  if (m_fd < 0 || m_bPeerClosed) return 0;
  pollfd p{m_fd, POLLIN, 0};
  int ready = poll(&p, 1, timeoutMs);
  if (ready <= 0) return -1;
  char chunk[65536];
  ssize_t got = recv(m_fd, chunk, sizeof chunk, 0);
  // A reset counts as a close: the comma expression sets the flag and yields 0.
  if (got < 0) return errno == ECONNRESET ? (m_bPeerClosed = true, 0) : -1;
  if (got == 0) {
    m_bPeerClosed = true;
    return 0;
  }
  m_buffer.append(chunk, static_cast<std::size_t>(got));
  return got;
}

std::optional<HttpResponse> RawClient::ReadResponse(bool headRequest, const BodySink& sink) {
  std::size_t headEnd;
  // The buffer is searched before anything is received, since the head may have arrived together
  // with the previous answer.
  while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
    if (ReceiveMore(m_options.timeoutMs) <= 0) return std::nullopt;
  }
  HttpResponse out;
  if (!ParseHead(std::string_view(m_buffer).substr(0, headEnd), out)) return std::nullopt;
  out.raw = m_buffer.substr(0, headEnd + 4);
  m_buffer.erase(0, headEnd + 4);

  // Moves count bytes from the front of the buffer to the sink or the body. With a sink, raw holds
  // the head alone. The count can be 0, so a sink must accept an empty piece.
  auto take = [&](std::size_t count) {
    if (sink) {
      sink(m_buffer.data(), count);
    } else {
      out.body.append(m_buffer, 0, count);
      out.raw.append(m_buffer, 0, count);
    }
    out.bodyLength += static_cast<long long>(count);
    m_buffer.erase(0, count);
  };

  if (HasNoBody(out, headRequest)) return out;
  std::string length = out.Header("Content-Length");
  if (length.empty()) {
    // No length: the body runs to the close.
    for (;;) {
      take(m_buffer.size());
      // Without a length the close is the proper end of the body, while a time-out or error gives
      // up the whole answer.
      long got = ReceiveMore(m_options.timeoutMs);
      if (got == 0) return out;
      if (got < 0) return std::nullopt;
    }
  }
  long long remaining = std::atoll(length.c_str());
  for (;;) {
    // With 10 bytes remaining and 14 buffered, 10 are taken and 4 stay for the next response; with
    // 6 buffered, 6 are taken and 4 more are awaited. A length of 0 returns in the first round.
    std::size_t now = static_cast<std::size_t>(std::min<long long>(remaining, static_cast<long long>(m_buffer.size())));
    take(now);
    remaining -= static_cast<long long>(now);
    if (remaining == 0) return out;
    if (ReceiveMore(m_options.timeoutMs) <= 0) return std::nullopt;
  }
}

std::string RawClient::ReadUntilClose() {
  while (ReceiveMore(m_options.timeoutMs) > 0) {
  }
  std::string all;
  all.swap(m_buffer);
  return all;
}

std::string RawClient::ReadAvailable(int waitMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // Never below 0, because poll takes a negative time-out as no limit at all.
    if (ReceiveMore(static_cast<int>(std::max<long long>(0, left.count()))) <= 0) break;
  }
  std::string all;
  all.swap(m_buffer);
  return all;
}

bool RawClient::WaitForClose() {
  for (;;) {
    // The time-out applies to each receive, so a server that keeps sending extends the wait.
    long got = ReceiveMore(m_options.timeoutMs);
    if (got == 0) return true;
    if (got < 0) return false;
  }
}

void RawClient::Close() {
  if (m_fd >= 0) close(m_fd);
  // The buffer is left alone, so Pending still shows what had arrived.
  m_fd = -1;
}

void RawClient::CloseWithReset() {
  if (m_fd < 0) return;
  // Lingering for zero seconds makes close drop unsent data and send a reset in place of the
  // orderly end.
  linger hard{1, 0};
  setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  Close();
}

std::optional<HttpResponse> Exchange(int port, std::string_view request, bool headRequest) {
  RawClient client;
  if (!client.Connect(port) || !client.Send(request)) return std::nullopt;
  return client.ReadResponse(headRequest);
}

}  // namespace velto::test

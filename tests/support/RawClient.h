#pragma once
// A raw HTTP client over loopback for tests: it sends exactly the bytes it
// is given (possibly in pieces) and reads back exactly what the server sent.
//
//   velto::test::RawClient client;
//   ASSERT_TRUE(client.Connect(port));                   // from 127.0.0.1
//   client.Send("GET / HTTP/1.1\r\n\r\n");
//   auto response = client.ReadResponse();             // by Content-Length
//   EXPECT_EQ(response->status, 200);
//   EXPECT_TRUE(client.WaitForClose());                // server closed it
//
// Options: the local address to connect from (e.g. "127.0.0.2" to appear
// remote), a small SO_RCVBUF for slow readers, a safety time-out per wait.
// ReadResponse keeps bytes that follow one response for the next call, so
// pipelined answers can be read one by one. A body sink receives the body
// in pieces instead of storing it (for very large responses).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::test {

struct HttpResponse {
  std::string raw;         // head and body as received
  std::string statusLine;  // "HTTP/1.1 200 Ok"
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-cased names, last wins
  std::string body;
  long long bodyLength = 0;  // also counted when the body went to a sink

  // The value of a header, empty when not sent.
  std::string Header(const std::string& name) const;
};

// Splits one complete response text (head and body) into its parts.
std::optional<HttpResponse> ParseResponse(const std::string& raw);

class RawClient {
 public:
  struct Options {
    std::string localAddress = "127.0.0.1";  // source address of the client
    std::string serverAddress = "127.0.0.1";
    int receiveBuffer = 0;   // SO_RCVBUF when > 0
    int timeoutMs = 10000;   // safety limit of every wait
  };
  using BodySink = std::function<void(const char* data, std::size_t size)>;

  RawClient() = default;
  explicit RawClient(Options options) : m_options(std::move(options)) {}
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  RawClient(RawClient&& other) noexcept;

  bool Connect(int port);
  bool IsConnected() const { return m_fd >= 0; }
  int Fd() const { return m_fd; }

  // Sends all bytes (blocking); false when the connection broke.
  bool Send(std::string_view bytes);
  // Sends each piece on its own, with a pause between them so that the
  // server receives them as separate segments.
  bool SendPieces(const std::vector<std::string>& pieces, int pauseMs = 50);

  // Reads one response: the head up to the empty line, then Content-Length
  // body bytes, or everything until close when there is no length. A HEAD
  // request's answer (headRequest) and 1xx/204/304 carry no body. Nothing
  // when the time-out passes or the connection closes before the head is in.
  std::optional<HttpResponse> ReadResponse(bool headRequest = false, const BodySink& sink = {});
  // Everything until the server closes (or the time-out).
  std::string ReadUntilClose();
  // Bytes received so far beyond the last response, and any arriving within
  // waitMs (0: only what is already there).
  std::string ReadAvailable(int waitMs = 0);
  // True when the server closes the connection within the time-out; bytes
  // that still arrive are kept in Pending().
  bool WaitForClose();
  const std::string& Pending() const { return m_buffer; }
  // True once a receive saw the server's close (or reset).
  bool PeerClosed() const { return m_bPeerClosed; }

  void Close();
  // Closes with SO_LINGER 0, so the server sees a reset.
  void CloseWithReset();

 private:
  // Receives once into m_buffer; 0 on close, -1 on error or time-out.
  long ReceiveMore(int timeoutMs);

  Options m_options;
  int m_fd = -1;
  std::string m_buffer;
  bool m_bPeerClosed = false;
};

// Connects, sends the request, reads one response, closes.
std::optional<HttpResponse> Exchange(int port, std::string_view request, bool headRequest = false);

}  // namespace velto::test

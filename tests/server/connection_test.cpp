// A connection over a real socket: requests in pieces, keep-alive,
// pipelining after any method, "Connection: close", and the size limits.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "server/ConnectionBuffers.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

constexpr const char* kKeepAlive = "Connection: keep-alive\r\n";

// GoogleTest builds a new fixture for each test, so the handler's request count and the server's
// log hold only what that test caused.
class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Start()); }

  // A failed connect is recorded with EXPECT_TRUE because the ASSERT macros return without a value
  // and cannot be used in a function that returns one. The client is handed back either way.
  RawClient Connected(RawClient::Options options = {}) {
    RawClient client(options);
    EXPECT_TRUE(client.Connect(m_server.Port()));
    return client;
  }

  // With keepAlive false the Connection header is left out altogether; "Connection: close" is not
  // sent. The tests rely on this to show what the server does when the client says nothing.
  static std::string Get(const std::string& path, bool keepAlive) {
    return "GET " + path + " HTTP/1.1\r\nHost: t\r\n" + (keepAlive ? kKeepAlive : "") + "\r\n";
  }

  // The path the echo body names.
  static std::string EchoedPath(const std::optional<HttpResponse>& response) {
    // Marker texts are returned instead of failing here, so the caller's EXPECT_EQ prints which
    // part was absent.
    if (!response) return "<no response>";
    std::size_t start = response->body.find("path=");
    if (start == std::string::npos) return "<no path>";
    start += 5;
    // For a body starting "path=/one\n", start is 5 and the newline is at 9, so 4 characters are
    // taken. Without a newline, npos minus start is still a huge count, and substr stops at the
    // end of the body.
    return response->body.substr(start, response->body.find('\n', start) - start);
  }

  // Must stay declared before m_server, which is constructed with it: members are destroyed in
  // reverse order, so the handler outlives the server.
  EchoHandler m_handler;
  TestServer m_server{m_handler};
};

TEST_F(ConnectionTest, HeaderInSeveralSegmentsIsAnsweredAtTheEmptyLine) {
  RawClient client = Connected();
  // The cuts fall after a complete line, between a header's value and its line end, and before the
  // final empty line, which arrives alone.
  ASSERT_TRUE(client.SendPieces({"GET /pieces HTTP/1.1\r\n", "Host: t\r\nX-One: 1", "\r\nX-Two: 2\r\n", "\r\n"}));
  auto response = client.ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_EQ(EchoedPath(response), "/pieces");
  EXPECT_NE(response->body.find("header[x-one]=1\n"), std::string::npos);
  EXPECT_NE(response->body.find("header[x-two]=2\n"), std::string::npos);
}

TEST_F(ConnectionTest, RequestLineCutInTwoIsStillServed) {
  // TCP may split anywhere; the rest of the line is waited for.
  RawClient client = Connected();
  ASSERT_TRUE(client.SendPieces({"GET /spl", "it HTTP/1.1\r\n\r\n"}));
  EXPECT_EQ(EchoedPath(client.ReadResponse()), "/split");
}

TEST_F(ConnectionTest, BodyInPiecesIsCollectedToItsLength) {
  RawClient client = Connected();
  // The first piece ends the header and already carries 3 body bytes; 3 + 4 + 4 make the 11 of
  // Content-Length. Bytes received along with the header must therefore count towards the body.
  ASSERT_TRUE(client.SendPieces({"POST /form HTTP/1.1\r\nContent-Length: 11\r\n\r\nhel", "lo w", "orld"}));
  auto response = client.ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_NE(response->body.find("body=hello world\n"), std::string::npos) << response->body;
}

TEST_F(ConnectionTest, KeepAliveOnlyWhenTheClientAsksForIt) {
  RawClient plain = Connected();
  ASSERT_TRUE(plain.Send(Get("/once", false)));
  auto closing = plain.ReadResponse();
  ASSERT_TRUE(closing);
  EXPECT_EQ(closing->Header("Connection"), "close");
  EXPECT_TRUE(plain.WaitForClose());

  RawClient kept = Connected();
  ASSERT_TRUE(kept.Send(Get("/first", true)));
  auto first = kept.ReadResponse();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Header("Connection"), "Keep-Alive");
  // The connection stays kept-alive although later requests do not ask again.
  ASSERT_TRUE(kept.Send(Get("/second", false)));
  auto second = kept.ReadResponse();
  EXPECT_EQ(EchoedPath(second), "/second");
  EXPECT_EQ(second->Header("Connection"), "Keep-Alive");
  ASSERT_TRUE(kept.Send(Get("/third", false)));
  EXPECT_EQ(EchoedPath(kept.ReadResponse()), "/third");
}

TEST_F(ConnectionTest, PipelinedGetsInOneSegmentAreAnsweredInOrder) {
  RawClient client = Connected();
  // Only the first request asks for keep-alive. The other two are answered because the connection
  // remembers it.
  ASSERT_TRUE(client.Send(Get("/one", true) + Get("/two", false) + Get("/three", false)));
  EXPECT_EQ(EchoedPath(client.ReadResponse()), "/one");
  EXPECT_EQ(EchoedPath(client.ReadResponse()), "/two");
  EXPECT_EQ(EchoedPath(client.ReadResponse()), "/three");
  EXPECT_EQ(m_handler.RequestCount(), 3);
}

TEST_F(ConnectionTest, PipelinedGetWithoutKeepAliveIsNotAnswered) {
  RawClient client = Connected();
  // The keep-alive wish of the second request comes too late: the first request, which has none,
  // already decides that the connection closes after its answer.
  ASSERT_TRUE(client.Send(Get("/one", false) + Get("/two", true)));
  EXPECT_EQ(EchoedPath(client.ReadResponse()), "/one");
  EXPECT_TRUE(client.WaitForClose());
  // Nothing may follow the first answer, not even an error response.
  EXPECT_EQ(client.Pending(), "");
}

TEST_F(ConnectionTest, RequestsPipelinedAfterHeadOrPostAreAnswered) {
  const std::string firsts[] = {
      "HEAD /head HTTP/1.1\r\nConnection: keep-alive\r\n\r\n",
      "POST /post HTTP/1.1\r\nConnection: keep-alive\r\nContent-Length: 3\r\n\r\nabc",
  };
  for (const std::string& first : firsts) {
    SCOPED_TRACE(first);
    RawClient client = Connected();
    ASSERT_TRUE(client.Send(first + Get("/next", false)));
    // rfind with position 0 tests for a prefix, so the flag is true only for the HEAD request,
    // whose answer has no body to read.
    auto response = client.ReadResponse(first.rfind("HEAD", 0) == 0);
    ASSERT_TRUE(response);
    // The bytes after the first request are the next request, not lost.
    EXPECT_EQ(EchoedPath(client.ReadResponse()), "/next");
    // A further request, sent after both answers were read, shows that the connection is still in
    // step and kept alive.
    ASSERT_TRUE(client.Send(Get("/again", false)));
    EXPECT_EQ(EchoedPath(client.ReadResponse()), "/again");
  }
}

// A request with a body that is exactly as long as one receive takes.
std::string FillingAReceive() {
  const std::string head = "POST /a HTTP/1.1\r\nConnection: close\r\nContent-Length: ";
  std::size_t body = kReceiveBufferSize - head.size() - 4;
  while (head.size() + std::to_string(body).size() + 4 + body > kReceiveBufferSize) --body;
  return head + std::to_string(body) + "\r\n\r\n" + std::string(body, 'x');
}

// When the server ends the connection after its answer, it lets go of it at
// once only where the client cannot have sent more: it asked to close (or
// spoke HTTP/1.0) and nothing followed its request. Otherwise it goes on
// reading until the client closes, so that late bytes cannot make the
// kernel reset the answer away. The client here stays open and silent.
TEST_F(ConnectionTest, AClientThatExpectsTheCloseIsLetGoAtOnceAnyOtherIsReadOnUntilItCloses) {
  const struct {
    const char* name;
    std::string request;
    bool letGo;
  } cases[] = {
      {"asks to close", "GET /a HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n", true},
      {"close among other options", "GET /a HTTP/1.1\r\nHost: t\r\nConnection: TE, Close\r\n\r\n", true},
      {"HTTP/1.0 without keep-alive", "GET /a HTTP/1.0\r\n\r\n", true},
      {"asks to close, with a body read whole",
       "POST /a HTTP/1.1\r\nConnection: close\r\nContent-Length: 3\r\n\r\nabc", true},
      {"HTTP/1.1 that did not ask for keep-alive", "GET /a HTTP/1.1\r\nHost: t\r\n\r\n", false},
      {"asks to close, with a request behind it",
       "GET /a HTTP/1.1\r\nConnection: close\r\n\r\nGET /b HTTP/1.1\r\n\r\n", false},
      {"asks to close, with bytes past its body",
       "POST /a HTTP/1.1\r\nConnection: close\r\nContent-Length: 3\r\n\r\nabcdef", false},
      // The request ends where the first receive's space does; the bytes
      // behind it are still in the socket.
      {"asks to close, with bytes behind a request as long as a receive", FillingAReceive() + "GET /b HTTP/1.1\r\n\r\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client = Connected();
    ASSERT_TRUE(client.Send(c.request));
    EXPECT_EQ(EchoedPath(client.ReadResponse()), "/a");
    EXPECT_TRUE(client.WaitForClose()) << "the server's side is closed either way";
    // Every loop's thread back in its wait: the step that closed has let go
    // of its connection or left it lingering; and the helper has looked at
    // the deadlines since, long before a lingering one is ended.
    CWebServer& engine = m_server.Server();
    EXPECT_TRUE(WaitUntil([&] { return engine.IdleThreadCount() == engine.PoolThreadCount(); }));
    const std::size_t sweeps = engine.DeadlineSweeps();
    EXPECT_TRUE(WaitUntil([&] { return engine.DeadlineSweeps() >= sweeps + 2; }));
    EXPECT_EQ(engine.ClientCount(), c.letGo ? 0u : 1u);
    client.Close();
    EXPECT_TRUE(WaitUntil([&] { return engine.ClientCount() == 0; })) << engine.ClientCount();
  }
}

TEST_F(ConnectionTest, RequestsPastTheLimitsGet400AndTheConnectionIsClosed) {
  std::string manyHeaders = "GET / HTTP/1.1\r\n";
  // i runs from 0 to 100, which gives 101 header lines, one more than the limit.
  for (int i = 0; i < 101; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
  const struct {
    const char* name;
    std::string request;
  } cases[] = {
      {"line over 16 KiB", "GET /" + std::string(17 * 1024, 'a') + " HTTP/1.1\r\n\r\n"},
      {"header line over 16 KiB", "GET / HTTP/1.1\r\nX-Big: " + std::string(17 * 1024, 'b') + "\r\n\r\n"},
      {"more than 100 header lines", manyHeaders + "\r\n"},
      {"body over 1 MiB", "POST /p HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n" + std::string(1048577, 'c')},
      {"negative Content-Length", "POST /p HTTP/1.1\r\nContent-Length: -5\r\n\r\n"},
  };
  // Each case needs its own connection, since the server closes it after the 400.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client = Connected();
    ASSERT_TRUE(client.Send(c.request));
    auto response = client.ReadResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 400);
    EXPECT_EQ(response->Header("Connection"), "close");
    EXPECT_TRUE(client.WaitForClose());
  }
  // The server is shared by all the cases, so zero means that none of the refused requests reached
  // the handler.
  EXPECT_EQ(m_handler.RequestCount(), 0);
}

TEST_F(ConnectionTest, ExactlyAtTheLimitsIsStillServed) {
  std::string headers = "GET /limits HTTP/1.1\r\n";
  // 100 header lines, i from 0 to 99, are the most that is accepted; the request line is not
  // counted among them.
  for (int i = 0; i < 100; ++i) headers += "X-H" + std::to_string(i) + ": v\r\n";
  RawClient client = Connected();
  ASSERT_TRUE(client.Send(headers + "\r\n"));
  EXPECT_EQ(EchoedPath(client.ReadResponse()), "/limits");

  RawClient body = Connected();
  // 1048576 is 1024 * 1024, exactly 1 MiB and one byte less than the body refused in the test
  // above.
  ASSERT_TRUE(body.Send("POST /big HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n" + std::string(1048576, 'd')));
  auto response = body.ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

TEST_F(ConnectionTest, RequestLineWithoutSpaceEndsTheConnectionWithALogLine) {
  RawClient client = Connected();
  ASSERT_TRUE(client.Send("NONSENSE\r\n\r\n"));
  EXPECT_TRUE(client.WaitForClose());
  // The connection ends without an answer: unlike a request past the limits, this one gets no 400.
  EXPECT_EQ(client.Pending(), "");
  EXPECT_NE(m_server.LogText().find("\tThe Request method is null.\r\n"), std::string::npos);
}

TEST_F(ConnectionTest, EmptyReceiveEndsTheConnectionWithALogLine) {
  RawClient client = Connected();
  ASSERT_TRUE(client.Send(Get("/first", true)));
  EXPECT_EQ(EchoedPath(client.ReadResponse()), "/first");
  EXPECT_EQ(m_server.LogText().find("The Request method is null."), std::string::npos);
  client.Close();  // the kept connection's next receive is empty
  EXPECT_TRUE(WaitUntil([&] { return m_server.Server().ClientCount() == 0; }));
  EXPECT_NE(m_server.LogText().find("\tThe Request method is null.\r\n"), std::string::npos);
}

TEST_F(ConnectionTest, ClientAddressIsTheNumericPeerAddress) {
  RawClient::Options from;
  from.localAddress = "127.0.0.2";
  RawClient client = Connected(from);
  ASSERT_TRUE(client.Send(Get("/who", false)));
  auto response = client.ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_NE(response->body.find("\nclient=127.0.0.2"), std::string::npos);
}

}  // namespace
}  // namespace velto::test

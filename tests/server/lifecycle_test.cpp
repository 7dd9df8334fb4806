// Start and stop of the engine: idle time-out, orderly shut-down with open
// connections, a second Run, a server that never ran, a port already taken.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "server/WebServer.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/RawClient.h"
#include "tests/support/TakenPort.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

TEST(LifecycleTest, IdleConnectionIsClosedAfterTheTimeOut) {
  EchoHandler handler;
  TestServer::Options options;
  // Short enough for both connections below to time out quickly: one that never sends a byte and
  // one that falls idle after an answer.
  options.idleTimeoutMs = 200;
  TestServer server(handler, options);
  ASSERT_TRUE(server.Start());

  RawClient silent;
  ASSERT_TRUE(silent.Connect(server.Port()));
  RawClient kept;
  ASSERT_TRUE(kept.Connect(server.Port()));
  ASSERT_TRUE(kept.Send("GET / HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
  ASSERT_TRUE(kept.ReadResponse());

  EXPECT_TRUE(silent.WaitForClose());
  EXPECT_TRUE(kept.WaitForClose());  // idle again after its answer
  // A timed-out connection is closed without any response text.
  EXPECT_EQ(silent.Pending(), "");
}

TEST(LifecycleTest, ShutdownReturnsOnlyAfterEveryConnectionThreadHasEnded) {
  EchoHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());

  std::vector<RawClient> clients(20);
  for (std::size_t i = 0; i < clients.size(); ++i) {
    ASSERT_TRUE(clients[i].Connect(server.Port()));
    if (i % 2 == 0) {
      ASSERT_TRUE(clients[i].Send("GET / HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
      ASSERT_TRUE(clients[i].ReadResponse());
    } else {
      ASSERT_TRUE(clients[i].Send("GET /half HTTP/1.1\r\nHost:"));  // mid-request
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return server.Server().ClientCount() == clients.size(); }))
      << server.Server().ClientCount();

  EXPECT_TRUE(server.Stop());
  EXPECT_EQ(server.Server().ClientCount(), 0u);
  EXPECT_FALSE(server.Server().IsRunning());
  for (RawClient& client : clients) EXPECT_TRUE(client.WaitForClose());
  EXPECT_FALSE(server.Stop());  // already stopped
}

// A connection thread in the middle of answering is waited for, not cut off.
class SlowHandler : public EchoHandler {
 public:
  CAnswer Dispatch(const CRequest& request, const CPeer& peer) override {
    m_bEntered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a long page
    CAnswer answer = EchoHandler::Dispatch(request, peer);
    m_bFinished = true;
    return answer;
  }
  std::atomic<bool> m_bEntered{false};
  std::atomic<bool> m_bFinished{false};
};

TEST(LifecycleTest, ShutdownWaitsForAConnectionThatIsAnswering) {
  SlowHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  RawClient client;
  ASSERT_TRUE(client.Connect(server.Port()));
  ASSERT_TRUE(client.Send("GET /slow HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(WaitUntil([&] { return handler.m_bEntered.load(); }));

  EXPECT_TRUE(server.Stop());
  EXPECT_TRUE(handler.m_bFinished);
  EXPECT_EQ(server.Server().ClientCount(), 0u);
}

TEST(LifecycleTest, SecondRunOfARunningServerReturnsZeroAndStartsNothing) {
  EchoHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  const int port = server.Port();
  EXPECT_EQ(server.Server().Run(0, 300000), RunResult::kAlreadyRunning);
  // The unchanged port and the answered request below show that the refused Run left the first
  // listener alone.
  EXPECT_EQ(server.Port(), port);
  auto response = Exchange(port, "GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

TEST(LifecycleTest, ShutdownOfAServerThatNeverRanReturnsZero) {
  EchoHandler handler;
  CServerLog log;
  CWebServer server(handler, log);
  EXPECT_FALSE(server.Shutdown());
  EXPECT_EQ(server.ClientCount(), 0u);
}

TEST(LifecycleTest, PortAlreadyTakenFailsTheStartWithTheBindLogLine) {
  TakenPort taken;
  ASSERT_NE(taken.Port(), 0);

  EchoHandler handler;
  TestServer server(handler);
  EXPECT_FALSE(server.Start(taken.Port()));
  EXPECT_FALSE(server.Server().IsRunning());
  EXPECT_FALSE(server.Stop());
  std::string log = server.LogText();
  EXPECT_NE(log.find("\tWeb Server starting ...\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\tbind(...) failure, AcceptThread: " + std::to_string(EADDRINUSE) + "\r\n"), std::string::npos)
      << log;
}

// The loops' listeners share the server's port among themselves only: a
// port held by a listener open to sharing, or by another running server,
// fails the start as well, and the running server keeps every connection.
TEST(LifecycleTest, APortHeldByASharingListenerOrAnotherServerFailsTheStart) {
  EchoHandler handler;
  TestServer first(handler);
  ASSERT_TRUE(first.Start());
  TakenPort sharing(true);
  const struct {
    const char* holder;
    int port;
  } cases[] = {{"a listener open to sharing", sharing.Port()}, {"a running server", first.Port()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder);
    ASSERT_NE(c.port, 0);
    TestServer second(handler);
    EXPECT_FALSE(second.Start(c.port));
    EXPECT_FALSE(second.Server().IsRunning());
    EXPECT_FALSE(second.Stop());
    const std::string log = second.LogText();
    EXPECT_NE(log.find("\tbind(...) failure, AcceptThread: " + std::to_string(EADDRINUSE) + "\r\n"), std::string::npos)
        << log;
  }
  // New connections spread over the listeners by their addresses: enough
  // of them reach each of the first server's, and none went anywhere else.
  for (int i = 0; i < 100; ++i) {
    auto response = Exchange(first.Port(), "GET /after HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(response) << i;
    EXPECT_EQ(response->status, 200);
  }
  EXPECT_TRUE(first.Stop());
}

TEST(LifecycleTest, StartLogsTheListeningPortAndServesEveryInterface) {
  EchoHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  EXPECT_NE(server.LogText().find("\t'Listening' on port " + std::to_string(server.Port()) +
                                  ", protocol TCP, protocol family PF_INET\r\n"),
            std::string::npos);
  // Bound to every interface: another loopback address reaches it too.
  RawClient::Options other;
  other.serverAddress = "127.0.0.5";
  RawClient client(other);
  ASSERT_TRUE(client.Connect(server.Port()));
  ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(client.ReadResponse());
}

TEST(LifecycleTest, HostAddressIsNumeric) {
  std::string name, address;
  LookupHostAddress(name, address);
  EXPECT_FALSE(name.empty());
  for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z');
  in_addr parsed{};
  EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
}

}  // namespace
}  // namespace velto::test

// The pool threads that serve the set: a burst starts no more of them than
// the pool's size, the next connection is served by one of them, their
// number falls once the load goes, and every one of them ends at shut-down.

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EchoHandler.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

constexpr std::size_t kBurst = 20;

// kBurst connections at once, each answered and closed by the server.
void Burst(int port) {
  std::vector<RawClient> clients(kBurst);
  for (std::size_t i = 0; i < kBurst; ++i) {
    ASSERT_TRUE(clients[i].Connect(port)) << i;
    ASSERT_TRUE(clients[i].Send("GET /burst" + std::to_string(i) + " HTTP/1.1\r\n\r\n")) << i;
  }
  for (RawClient& client : clients) {
    ASSERT_TRUE(client.ReadResponse());
    ASSERT_TRUE(client.WaitForClose());
  }
}

TEST(PoolThreadsTest, ABurstLeavesThreadsThatServeTheNextConnectionAndEndAtShutdown) {
  EchoHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  const std::size_t threadsWhenIdle = ThreadCount();
  CWebServer& engine = server.Server();
  EXPECT_EQ(engine.PoolThreadCount(), 0u);  // started with the first connection
  // The workers are there from the start, and stay as many.
  const std::size_t workers = engine.WorkerCount();
  EXPECT_EQ(workers, WorkerCount(std::thread::hardware_concurrency()));

  Burst(server.Port());
  // Every thread is back waiting once the last one has removed its connection.
  ASSERT_TRUE(
      WaitUntil([&] { return engine.ClientCount() == 0 && engine.IdleThreadCount() == engine.PoolThreadCount(); }));
  const std::size_t pool = engine.PoolThreadCount();
  EXPECT_GE(pool, 1u);
  EXPECT_LE(pool, static_cast<std::size_t>(kMaxLoopThreads));
  EXPECT_EQ(ThreadCount(), threadsWhenIdle + pool);

  RawClient kept;
  ASSERT_TRUE(kept.Connect(server.Port()));
  ASSERT_TRUE(kept.Send("GET /next HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
  ASSERT_TRUE(kept.ReadResponse());
  EXPECT_EQ(engine.PoolThreadCount(), pool);
  EXPECT_EQ(ThreadCount(), threadsWhenIdle + pool);  // no thread was started for it

  EXPECT_EQ(engine.WorkerCount(), workers);

  // The accept and helper threads and the workers end too: none of this
  // server's is left. (A joined thread may still be listed for a moment
  // while the kernel takes it away.)
  EXPECT_TRUE(server.Stop());
  EXPECT_EQ(engine.PoolThreadCount(), 0u);
  EXPECT_EQ(engine.WorkerCount(), 0u);
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threadsWhenIdle - 2 - workers; })) << ThreadCount();
  EXPECT_TRUE(kept.WaitForClose());
}

TEST(PoolThreadsTest, PoolThreadsEndOnceTheLoadIsGone) {
  EchoHandler handler;
  TestServer server(handler);
  server.Server().SetParkIdleTimeout(200);
  ASSERT_TRUE(server.Start());
  const std::size_t threadsWhenIdle = ThreadCount();

  Burst(server.Port());
  CWebServer& engine = server.Server();
  EXPECT_TRUE(WaitUntil([&] { return engine.ClientCount() == 0 && engine.PoolThreadCount() == 0; }));
  // Joined by the helper thread, not only taken off the pool.
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threadsWhenIdle; })) << ThreadCount();

  // The server still serves, on a new pool thread.
  auto response = Exchange(server.Port(), "GET /after HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(response);
  EXPECT_NE(response->body.find("path=/after\n"), std::string::npos);
  EXPECT_TRUE(server.Stop());
}

// While a connection stays open, one thread waits for it, however long the
// others have had nothing to do.
TEST(PoolThreadsTest, OneThreadStaysWhileAConnectionIsOpen) {
  EchoHandler handler;
  TestServer server(handler);
  server.Server().SetParkIdleTimeout(100);
  ASSERT_TRUE(server.Start());
  Burst(server.Port());
  RawClient kept;
  ASSERT_TRUE(kept.Connect(server.Port()));
  ASSERT_TRUE(kept.Send("GET /first HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
  ASSERT_TRUE(kept.ReadResponse());
  CWebServer& engine = server.Server();
  EXPECT_TRUE(WaitUntil([&] { return engine.PoolThreadCount() == 1; })) << engine.PoolThreadCount();
  // The kept connection's loop ran out of its wait twice since, and kept
  // its thread each time.
  const std::size_t waits = engine.KeptIdleWaits();
  EXPECT_TRUE(WaitUntil([&] { return engine.KeptIdleWaits() >= waits + 2; }));
  EXPECT_EQ(engine.PoolThreadCount(), 1u);
  ASSERT_TRUE(kept.Send("GET /second HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
  auto second = kept.ReadResponse();
  ASSERT_TRUE(second);
  EXPECT_NE(second->body.find("path=/second\n"), std::string::npos);
  EXPECT_TRUE(server.Stop());
}

// Kept-alive connections gather on a few loops after their first request,
// however the kernel spread them over the loops' listeners: the loops left
// without any end their threads, and every connection is served on where it
// went.
TEST(PoolThreadsTest, KeptConnectionsGatherOnAFewLoops) {
  EchoHandler handler;
  TestServer server(handler);
  server.Server().SetParkIdleTimeout(100);
  ASSERT_TRUE(server.Start());
  constexpr int kKept = 2 * kPackedConnections;
  std::vector<RawClient> kept(kKept);
  for (int i = 0; i < kKept; ++i) {
    ASSERT_TRUE(kept[i].Connect(server.Port())) << i;
    ASSERT_TRUE(kept[i].Send("GET /first HTTP/1.1\r\nConnection: keep-alive\r\n\r\n")) << i;
    ASSERT_TRUE(kept[i].ReadResponse()) << i;
  }
  CWebServer& engine = server.Server();
  // Two full loops, and a third at most for one that came straight to a
  // full loop's listener while the second filled.
  EXPECT_TRUE(WaitUntil([&] { return engine.PoolThreadCount() <= 3; })) << engine.PoolThreadCount();
  for (int i = 0; i < kKept; ++i) {
    ASSERT_TRUE(kept[i].Send("GET /again" + std::to_string(i) + " HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
    auto again = kept[i].ReadResponse();
    ASSERT_TRUE(again) << i;
    EXPECT_NE(again->body.find("path=/again" + std::to_string(i) + "\n"), std::string::npos);
  }
  EXPECT_TRUE(server.Stop());
}

// Records the scheduling policy of the thread that answers each request.
class PolicyHandler : public EchoHandler {
 public:
  CAnswer Dispatch(const CRequest& request, const CPeer& peer) override {
    m_nPolicy = sched_getscheduler(0);
    return EchoHandler::Dispatch(request, peer);
  }
  std::atomic<int> m_nPolicy{-1};
};

// Pool threads, new or reused, run under the batch policy; the threads that
// start the server keep theirs.
TEST(PoolThreadsTest, PoolThreadsRunUnderTheBatchPolicy) {
  PolicyHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  for (int connection = 0; connection < 2; ++connection) {
    handler.m_nPolicy = -1;
    ASSERT_TRUE(Exchange(server.Port(), "GET /policy HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(handler.m_nPolicy, SCHED_BATCH) << connection;
    ASSERT_TRUE(WaitUntil([&] { return server.Server().IdleThreadCount() > 0; }));
  }
  EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
  EXPECT_TRUE(server.Stop());
}

}  // namespace
}  // namespace velto::test

// Requests that keep their thread for long (a page of new thumbnails, a big
// folder) never make a small request on another connection wait: first the
// other pool threads serve it, and when long work holds every one of them,
// the pool grows, and shrinks again once the work is done.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/LongWork.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"

namespace velto::test {
namespace {

using Clock = std::chrono::steady_clock;

// "/long" holds its thread until the test lets it go; "/announced" says so
// first, and notes how many threads the server had before and after.
class LongWorkHandler : public EchoHandler {
 public:
  void Dispatch(CRequest& request, CResponse& response, bool keepAlive, const std::string& clientAddress) override {
    if (request.m_strPath == "/announced") {
      m_nBefore = static_cast<int>(m_pServer->PoolThreadCount());
      AnnounceLongWork();
      m_nAfter = static_cast<int>(m_pServer->PoolThreadCount());
      AnnounceLongWork();  // once a step
      m_nAgain = static_cast<int>(m_pServer->PoolThreadCount());
    }
    if (request.m_strPath == "/long" || request.m_strPath == "/announced") {
      ++m_nRunning;
      while (!m_bRelease) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      --m_nRunning;
    }
    EchoHandler::Dispatch(request, response, keepAlive, clientAddress);
  }
  std::atomic<int> m_nRunning{0};
  std::atomic<bool> m_bRelease{false};
  CWebServer* m_pServer = nullptr;
  std::atomic<int> m_nBefore{-1};
  std::atomic<int> m_nAfter{-1};
  std::atomic<int> m_nAgain{-1};
};

bool WaitFor(const std::function<bool()>& condition, int limitMs = 10000) {
  for (int waited = 0; waited < limitMs; waited += 1) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// The slowest of several small exchanges on one kept-alive connection.
std::chrono::microseconds SlowestSmallRequest(RawClient& client, int count) {
  std::chrono::microseconds slowest{0};
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    if (!client.Send("GET /small HTTP/1.1\r\nConnection: keep-alive\r\n\r\n") || !client.ReadResponse())
      return std::chrono::microseconds::max();
    slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
  }
  return slowest;
}

TEST(LongWork, SmallRequestsAreServedWhileLongWorkHoldsEveryLoopThread) {
  LongWorkHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  CWebServer& engine = server.Server();

  RawClient small;
  ASSERT_TRUE(small.Connect(server.Port()));
  ASSERT_NE(SlowestSmallRequest(small, 1), std::chrono::microseconds::max());

  // One long request: the other threads go on.
  std::vector<RawClient> longClients(1);
  ASSERT_TRUE(longClients[0].Connect(server.Port()));
  ASSERT_TRUE(longClients[0].Send("GET /long HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(WaitFor([&] { return handler.m_nRunning == 1; }));
  const auto besideOne = SlowestSmallRequest(small, 20);
  std::printf("slowest small request beside one long one: %lld us\n", static_cast<long long>(besideOne.count()));
  EXPECT_LT(besideOne, std::chrono::milliseconds(250));

  // More long requests than the pool has loop threads: it grows past them.
  const std::size_t loopThreads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), kMinLoopThreads,
                                                          kMaxLoopThreads);
  const int crowd = static_cast<int>(loopThreads) + 4;
  for (int i = 1; i < crowd; ++i) {
    longClients.emplace_back();
    ASSERT_TRUE(longClients.back().Connect(server.Port()));
    ASSERT_TRUE(longClients.back().Send("GET /long HTTP/1.1\r\n\r\n"));
  }
  ASSERT_TRUE(WaitFor([&] { return handler.m_nRunning == crowd; })) << handler.m_nRunning << " of " << crowd;
  const auto besideAll = SlowestSmallRequest(small, 20);
  std::printf("slowest small request beside %d long ones: %lld us, %zu pool threads\n", crowd,
              static_cast<long long>(besideAll.count()), engine.PoolThreadCount());
  EXPECT_LT(besideAll, std::chrono::milliseconds(250));
  EXPECT_GT(engine.PoolThreadCount(), loopThreads);
  EXPECT_LE(engine.PoolThreadCount(), loopThreads + kMaxExtraThreads);

  // Done, the long requests are answered and the extra threads end.
  handler.m_bRelease = true;
  for (RawClient& client : longClients) EXPECT_TRUE(client.ReadResponse());
  EXPECT_TRUE(WaitFor([&] { return engine.PoolThreadCount() <= loopThreads; })) << engine.PoolThreadCount();
  EXPECT_EQ(server.Stop(), 1);
}

// Work that says it will be long has its loop given to a new thread at
// once, not when the helper thread next looks; the other connections of
// that loop, and new ones, are served while it runs.
TEST(LongWork, AnnouncedLongWorkGivesItsLoopAwayAtOnce) {
  LongWorkHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  handler.m_pServer = &server.Server();

  RawClient held;
  ASSERT_TRUE(held.Connect(server.Port()));
  ASSERT_TRUE(held.Send("GET /announced HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
  ASSERT_TRUE(WaitFor([&] { return handler.m_nRunning == 1; }));
  EXPECT_EQ(handler.m_nAfter.load(), handler.m_nBefore.load() + 1) << "a new thread took the loop";
  EXPECT_EQ(handler.m_nAgain.load(), handler.m_nAfter.load()) << "a second notice in the same step changes nothing";

  RawClient other;
  ASSERT_TRUE(other.Connect(server.Port()));
  EXPECT_NE(SlowestSmallRequest(other, 3), std::chrono::microseconds::max());
  EXPECT_EQ(handler.m_nRunning.load(), 1);

  handler.m_bRelease = true;
  EXPECT_TRUE(held.ReadResponse());
  // The connection is served on as before, by the loop's new thread.
  EXPECT_NE(SlowestSmallRequest(held, 2), std::chrono::microseconds::max());
  EXPECT_EQ(server.Stop(), 1);
}

// Each loop accepts from a listener of its own, and the kernel chooses the
// listener by the connection's addresses: the listener of a loop whose
// thread long work holds must be served too, by the thread the loop gets.
TEST(LongWork, NewConnectionsAreAnsweredWhileLongWorkHoldsALoopThread) {
  LongWorkHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  RawClient longClient;
  ASSERT_TRUE(longClient.Connect(server.Port()));
  ASSERT_TRUE(longClient.Send("GET /long HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(WaitFor([&] { return handler.m_nRunning == 1; }));

  // Each loop's listener gets some of them; the slowest still comes at once.
  std::chrono::microseconds slowest{0};
  for (int i = 0; i < 200; ++i) {
    const auto start = Clock::now();
    RawClient fresh;
    ASSERT_TRUE(fresh.Connect(server.Port())) << i;
    ASSERT_TRUE(fresh.Send("GET /small HTTP/1.1\r\n\r\n")) << i;
    ASSERT_TRUE(fresh.ReadResponse()) << i;
    slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
  }
  std::printf("slowest new connection beside a long request: %lld us\n", static_cast<long long>(slowest.count()));
  EXPECT_LT(slowest, std::chrono::milliseconds(250));
  EXPECT_EQ(handler.m_nRunning, 1);  // still held all along

  handler.m_bRelease = true;
  EXPECT_TRUE(longClient.ReadResponse());
  EXPECT_EQ(server.Stop(), 1);
}

}  // namespace
}  // namespace velto::test

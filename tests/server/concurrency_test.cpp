// Many connections at once, and what idle connections cost.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerLog.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

// Both ends of every connection live in this process.
void RaiseDescriptorLimit(rlim_t wanted) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

class ConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RaiseDescriptorLimit(4096);
    ASSERT_TRUE(m_server.Start());
  }

  // Opens count keep-alive connections and has each answered once.
  void OpenAndAsk(std::vector<RawClient>& clients, std::size_t count) {
    clients.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_TRUE(clients[i].Connect(m_server.Port())) << i;
      ASSERT_TRUE(clients[i].Send("GET /c" + std::to_string(i) + " HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
    }
    for (std::size_t i = 0; i < count; ++i) {
      auto response = clients[i].ReadResponse();
      ASSERT_TRUE(response) << i;
      ASSERT_NE(response->body.find("path=/c" + std::to_string(i) + "\n"), std::string::npos) << i;
    }
  }

  EchoHandler m_handler;
  TestServer m_server{m_handler};
};

TEST_F(ConcurrencyTest, ThousandConcurrentKeepAliveConnectionsAreEachAnswered) {
  std::vector<RawClient> clients;
  OpenAndAsk(clients, 1000);
  EXPECT_EQ(m_server.Server().ClientCount(), 1000u);
  // Every one is still open and answers a second request.
  for (std::size_t i = 0; i < clients.size(); i += 97) {
    ASSERT_TRUE(clients[i].Send("GET /again HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(clients[i].ReadResponse()) << i;
  }
}

TEST_F(ConcurrencyTest, IdleConnectionsCostNoCpu) {
  std::vector<RawClient> clients;
  OpenAndAsk(clients, 200);
  // Every line is written and every loop's thread is back in its wait.
  m_server.Server().Log().Flush();
  CWebServer& engine = m_server.Server();
  ASSERT_TRUE(WaitUntil([&] { return engine.IdleThreadCount() == engine.PoolThreadCount(); }));

  const double before = ProcessCpuMs();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double used = ProcessCpuMs() - before;
  std::printf("process CPU time over 2 s with 200 idle connections: %.2f ms\n", used);
  // Only the helper thread's 100 ms wake-ups may cost anything.
  EXPECT_LT(used, 50.0);
}

}  // namespace
}  // namespace velto::test

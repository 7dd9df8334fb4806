// The log under a flood: thousands of connections that close without a
// byte each log a line; the log takes a bounded number a second, counts the
// rest and says how many it dropped. A line before the home is set is lost.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "http/ServerLimits.h"
#include "platform/Home.h"
#include "server/ServerLog.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"

namespace velto::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST(LogFlood, EmptyConnectionsLeaveABoundedLog) {
  EchoHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());

  constexpr int kConnections = 2000;
  const auto start = Clock::now();
  for (int i = 0; i < kConnections; ++i) {
    RawClient client;
    ASSERT_TRUE(client.Connect(server.Port())) << i;
    client.Close();
  }
  // Every connection has logged its line once its thread is gone.
  for (const auto deadline = Clock::now() + std::chrono::seconds(60);
       server.Server().ClientCount() > 0 && Clock::now() < deadline;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(server.Server().ClientCount(), 0u);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  const std::string log = server.LogText();
  int written = 0;
  for (std::size_t at = log.find("The Request method is null."); at != std::string::npos;
       at = log.find("The Request method is null.", at + 1))
    ++written;
  long long dropped = 0;
  const std::regex droppedLine("(\\d+) log lines were dropped");
  for (std::sregex_iterator it(log.begin(), log.end(), droppedLine), end; it != end; ++it)
    dropped += std::stoll((*it)[1]);

  RecordProperty("lines_written", written);
  RecordProperty("lines_dropped", static_cast<int>(dropped));
  RecordProperty("log_bytes", static_cast<int>(log.size()));
  // Nothing is lost without being counted, and no more is written than the
  // rate allows: a burst, then the lines of each second.
  EXPECT_EQ(written + dropped, kConnections) << log.size() << " bytes";
  EXPECT_LE(written, kLogLinesPerSecond * (seconds + 1) + 2) << seconds << " s";
  EXPECT_GT(dropped, 0);
}

TEST(LogFlood, LineBeforeTheHomeIsSetIsLost) {
  g_szLogDir.clear();  // as before start-up has set the home
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "/ Srv %Y%m%d.txt", &local);
  struct stat before{};
  bool existed = stat(name, &before) == 0;

  CServerLog::Log(3, "before the home");
  CServerLog::Flush();
  struct stat after{};
  if (existed) {
    ASSERT_EQ(stat(name, &after), 0);
    EXPECT_EQ(after.st_size, before.st_size) << "written beside the root";
  } else {
    EXPECT_NE(stat(name, &after), 0) << "created beside the root";
  }
}

}  // namespace
}  // namespace velto::test

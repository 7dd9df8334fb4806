// The log under a flood: thousands of connections that close without a
// byte each log a line; the log takes a bounded number a second, counts the
// rest and says how many it dropped. A line before the home is set is lost.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <thread>

#include "http/ServerLimits.h"
#include "server/ServerLog.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

using Clock = std::chrono::steady_clock;

// Without an explicit bind, so that thousands of closed connections in
// TIME_WAIT do not use up the ports a bound client could take.
bool ConnectAndClose(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

int CountLines(const std::string& log, const std::string& message) {
  int count = 0;
  for (std::size_t at = log.find(message); at != std::string::npos; at = log.find(message, at + 1)) ++count;
  return count;
}

long long DroppedCount(const std::string& log) {
  long long dropped = 0;
  const std::regex droppedLine("(\\d+) log lines were dropped");
  for (std::sregex_iterator it(log.begin(), log.end(), droppedLine), end; it != end; ++it)
    dropped += std::stoll((*it)[1]);
  return dropped;
}

TEST(LogFlood, EmptyConnectionsLeaveABoundedLog) {
  EchoHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());

  constexpr int kConnections = 2000;
  const auto start = Clock::now();
  for (int i = 0; i < kConnections; ++i) ASSERT_TRUE(ConnectAndClose(server.Port())) << i;
  // The accept thread may still be taking connections from its backlog:
  // the lines are counted until every connection is accounted for.
  int written = 0;
  long long dropped = 0;
  std::string log;
  long long total = -1;
  auto changed = Clock::now();
  WaitUntil([&] {
    log = server.LogText();
    written = CountLines(log, "The Request method is null.");
    dropped = DroppedCount(log);
    if (written + dropped != total) changed = Clock::now();
    total = written + dropped;
    return total >= kConnections ||
           (server.Server().ClientCount() == 0 && Clock::now() - changed >= std::chrono::seconds(2));
  });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  RecordProperty("lines_written", written);
  RecordProperty("lines_dropped", static_cast<int>(dropped));
  RecordProperty("log_bytes", static_cast<int>(log.size()));
  // What is not written is counted (a closure the socket reports as a
  // hang-up alone ends without a line), and no more is written than the
  // rate allows: a burst, then the lines of each second.
  EXPECT_LE(written + dropped, kConnections);
  EXPECT_GE(written + dropped, kConnections * 9 / 10) << log.size() << " bytes";
  EXPECT_LE(written, kLogLinesPerSecond * (seconds + 1) + 2) << seconds << " s";
  EXPECT_GT(dropped, 0);
}

TEST(LogFlood, LineBeforeTheHomeIsSetIsLost) {
  CServerLog log;  // as before start-up has set the home
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "/ Srv %Y%m%d.txt", &local);
  struct stat before {};
  bool existed = stat(name, &before) == 0;

  log.Log(LogLevel::kError, "before the home");
  log.Flush();
  struct stat after {};
  if (existed) {
    ASSERT_EQ(stat(name, &after), 0);
    EXPECT_EQ(after.st_size, before.st_size) << "written beside the root";
  } else {
    EXPECT_NE(stat(name, &after), 0) << "created beside the root";
  }
}

}  // namespace
}  // namespace velto::test

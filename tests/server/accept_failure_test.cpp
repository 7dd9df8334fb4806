// Out of descriptors, a connection waits in the listen queue: whichever
// thread takes it (a loop's thread waiting in its set, or the accept thread
// while its loop has none) pauses instead of spinning on the failing accept,
// and serves the connection once descriptors are free again.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "http/ServerLimits.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A limit of the lowest free descriptor leaves none to open.
int LowestFreeDescriptor() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd;
}

// The soft descriptor limit, put back when the test ends.
class DescriptorLimit {
 public:
  DescriptorLimit() { getrlimit(RLIMIT_NOFILE, &m_saved); }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }
  bool Lower(rlim_t to) {
    rlimit limit = m_saved;
    limit.rlim_cur = to;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
  }
  void Restore() { setrlimit(RLIMIT_NOFILE, &m_saved); }

 private:
  rlimit m_saved{};
};

// Everything until the server closes, or the time is up.
std::string ReadAll(int fd, int timeoutMs) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

struct Case {
  const char* name;
  bool loopWaits;  // kept-alive connections give every loop a waiting thread
};

class AcceptFailureTest : public ::testing::TestWithParam<Case> {};

TEST_P(AcceptFailureTest, OutOfDescriptorsPausesAndServesTheConnectionOnceTheyAreBack) {
  EchoHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  // Each loop accepts from a listener of its own, which the kernel picks by
  // the connection's addresses: kept-alive connections are opened until
  // every loop has a thread, so that one of them takes the late connection.
  std::vector<RawClient> kept;
  const std::size_t loops =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), kMinLoopThreads, kMaxLoopThreads);
  while (GetParam().loopWaits && server.Server().PoolThreadCount() < loops && kept.size() < 2000) {
    RawClient& client = kept.emplace_back();
    ASSERT_TRUE(client.Connect(server.Port()));
    ASSERT_TRUE(client.Send("GET /kept HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
    ASSERT_TRUE(client.ReadResponse());
  }
  if (GetParam().loopWaits) {
    ASSERT_EQ(server.Server().PoolThreadCount(), loops);
  }

  // The client's socket is made first: connecting takes no descriptor, and
  // the server's accept then finds none left.
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  DescriptorLimit limit;
  ASSERT_TRUE(limit.Lower(static_cast<rlim_t>(LowestFreeDescriptor())));
  ASSERT_EQ(connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string request = "GET /late HTTP/1.1\r\n\r\n";
  ASSERT_EQ(send(client, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));

  // Over three pauses of the failing accept's taker, a thread spinning on
  // it would use the whole time between them. A descriptor the process
  // lets go of meanwhile ends the pauses early: the answer then comes.
  CWebServer& engine = server.Server();
  const std::size_t pauses = engine.AcceptPauses();
  const double before = ProcessCpuMs();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitUntil(
      [&] {
        pollfd answered{client, POLLIN, 0};
        return engine.AcceptPauses() >= pauses + 3 || ::poll(&answered, 1, 0) > 0;
      },
      std::chrono::seconds(10)));
  const double used = ProcessCpuMs() - before;
  const double window = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(used, std::max(window, 2.0 * kAcceptRetryPauseMs) / 2)
      << "CPU ms while out of descriptors, over " << window << " ms";

  limit.Restore();
  const std::string answer = ReadAll(client, 10000);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_NE(answer.find("path=/late"), std::string::npos) << answer;
  close(client);
  EXPECT_TRUE(server.Stop());
}

INSTANTIATE_TEST_SUITE_P(Takers, AcceptFailureTest,
                         ::testing::Values(Case{"AcceptThread", false}, Case{"WaitingLoop", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto::test

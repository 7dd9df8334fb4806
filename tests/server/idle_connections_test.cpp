// Ten thousand kept-alive connections that say nothing more: the server
// holds them all with a few threads and little memory, spends no CPU on
// them, and still answers a local request at once. The count is the
// environment's VELTO_IDLE_CONNECTIONS (10000 unless set), so a sanitizer
// build can use fewer. The clients live in a child process: the server's
// figures are then its own, and each side fits the descriptor limit.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerLog.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

using Clock = std::chrono::steady_clock;

int CountFromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

bool RaiseDescriptorsTo(rlim_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= wanted) return true;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  return setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

// The child's side: it reads the port, opens and asks on every connection,
// reports 'y' (or 'n'), then for each 'a' asks once more on one of them and
// reports again, and ends (closing them all) at 'q' or when the pipe closes.
[[noreturn]] void RunClients(int connections, int commands, int reports) {
  auto report = [reports](bool ok) {
    char answer = ok ? 'y' : 'n';
    return write(reports, &answer, 1) == 1;
  };
  int port = 0;
  if (read(commands, &port, sizeof port) != sizeof port) _exit(1);
  std::vector<RawClient> clients(static_cast<std::size_t>(connections));
  bool ok = true;
  for (std::size_t i = 0; ok && i < clients.size(); ++i)
    ok = clients[i].Connect(port) && clients[i].Send("GET /idle HTTP/1.1\r\nConnection: keep-alive\r\n\r\n");
  for (std::size_t i = 0; ok && i < clients.size(); ++i) ok = clients[i].ReadResponse().has_value();
  report(ok);
  char command = 0;
  while (read(commands, &command, 1) == 1 && command == 'a') {
    RawClient& old = clients[clients.size() / 2];
    std::optional<HttpResponse> again;
    if (old.Send("GET /again HTTP/1.1\r\n\r\n")) again = old.ReadResponse();
    report(again && again->body.find("path=/again\n") != std::string::npos);
  }
  _exit(0);
}

class ClientProcess {
 public:
  explicit ClientProcess(int connections) {
    if (pipe(m_commands) != 0 || pipe(m_reports) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(m_commands[1]);
      close(m_reports[0]);
      RunClients(connections, m_commands[0], m_reports[1]);
    }
    close(m_commands[0]);
    close(m_reports[1]);
  }
  ~ClientProcess() {
    if (m_pid <= 0) return;
    Send('q');
    close(m_commands[1]);
    close(m_reports[0]);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  bool Started() const { return m_pid > 0; }
  void SendPort(int port) { (void)!write(m_commands[1], &port, sizeof port); }
  void Send(char command) { (void)!write(m_commands[1], &command, 1); }
  bool Report() {
    char answer = 0;
    return read(m_reports[0], &answer, 1) == 1 && answer == 'y';
  }

 private:
  pid_t m_pid = -1;
  int m_commands[2] = {-1, -1};
  int m_reports[2] = {-1, -1};
};

TEST(IdleConnections, ManyKeptAliveConnectionsCostNoThreadsLittleMemoryAndNoCpu) {
  const int connections = CountFromEnvironment("VELTO_IDLE_CONNECTIONS", 10000);
  ASSERT_GT(connections, 0);
  // Forked while this process has a single thread.
  ClientProcess clients(connections);
  ASSERT_TRUE(clients.Started());
  ASSERT_TRUE(RaiseDescriptorsTo(static_cast<rlim_t>(connections) + 512))
      << "the descriptor limit is below " << connections + 512;

  EchoHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  // One connection first, so that the log writer and the pool's first
  // thread count among the threads before.
  ASSERT_TRUE(Exchange(server.Port(), "GET /warm HTTP/1.1\r\n\r\n"));
  const std::size_t threadsBefore = ThreadCount();
  const long long memoryBefore = ResidentBytes();

  clients.SendPort(server.Port());
  ASSERT_TRUE(clients.Report()) << "not every connection was answered";
  CWebServer& engine = server.Server();
  ASSERT_EQ(engine.ClientCount(), static_cast<std::size_t>(connections));

  const std::size_t processors = std::thread::hardware_concurrency();
  const std::size_t threads = ThreadCount();
  const long long growth = ResidentBytes() - memoryBefore;
  std::printf("%d idle connections: %zu threads (%zu before), resident memory grew by %lld KiB\n", connections, threads,
              threadsBefore, growth / 1024);
  EXPECT_LE(threads, threadsBefore + 2 * processors);
  EXPECT_LT(growth, 100LL * 1024 * 1024);

  // Idle, they cost nothing but the helper thread's rounds over them, once
  // every line is written and every loop's thread is back in its wait.
  engine.Log().Flush();
  ASSERT_TRUE(WaitUntil([&] { return engine.IdleThreadCount() == engine.PoolThreadCount(); }));
  const double cpuBefore = ProcessCpuMs();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double cpu = ProcessCpuMs() - cpuBefore;
  std::printf("server CPU time over 1 s with %d idle connections: %.2f ms\n", connections, cpu);
  EXPECT_LT(cpu, 100.0);

  // A new local connection, and an old one, are answered at once.
  const auto start = Clock::now();
  auto fresh = Exchange(server.Port(), "GET /fresh HTTP/1.1\r\n\r\n");
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->status, 200);
  std::printf("a new connection's answer among them: %lld us\n", static_cast<long long>(elapsed.count()));
  EXPECT_LT(elapsed, std::chrono::milliseconds(500));
  clients.Send('a');
  EXPECT_TRUE(clients.Report()) << "an idle connection did not answer again";

  EXPECT_TRUE(server.Stop());
  EXPECT_EQ(engine.ClientCount(), 0u);
}

}  // namespace
}  // namespace velto::test

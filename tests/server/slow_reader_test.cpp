// A reader that takes a 1 GiB file in pieces, with long pauses: while it
// pauses, its pending send waits in the set, so every pool thread is free
// and another connection is served at once, and memory stays flat.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/support/EchoHandler.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

TEST(SlowReader, AGibibyteToAPausingReaderHoldsNoThreadAndNoGrowingMemory) {
  constexpr long long kSize = 1LL << 30;
  constexpr long long kPiece = 64LL << 20;  // read between two pauses
  EchoHandler handler;
  TestServer server(handler);
  // Sparse: a gibibyte of zeros that costs the disk nothing.
  const std::string path = server.Home().Path("huge.bin");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kSize), 0);
  close(fd);
  handler.ServeFile(path);
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(Exchange(server.Port(), "GET /warm HTTP/1.1\r\n\r\n"));

  RawClient::Options slow;
  slow.receiveBuffer = 65536;
  slow.timeoutMs = 60000;
  RawClient reader(slow);
  ASSERT_TRUE(reader.Connect(server.Port()));
  ASSERT_TRUE(reader.Send("GET /file HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));

  CWebServer& engine = server.Server();
  const long long before = ResidentBytes();
  long long peak = before;
  long long received = 0;
  long long nonZero = 0;
  long long sincePause = 0;
  int pauses = 0;
  bool threadsFree = true;
  bool othersServed = true;
  auto response = reader.ReadResponse(false, [&](const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) nonZero += data[i] != 0;
    received += static_cast<long long>(size);
    sincePause += static_cast<long long>(size);
    if (sincePause < kPiece || pauses >= 4) return;
    sincePause = 0;
    ++pauses;
    // The server's socket buffer fills and its send waits for room in the
    // set: every loop's thread is back in its wait, none stays with it.
    threadsFree = threadsFree && WaitUntil([&] { return engine.IdleThreadCount() == engine.PoolThreadCount(); },
                                           std::chrono::seconds(10));
    peak = std::max(peak, ResidentBytes());
    const auto start = std::chrono::steady_clock::now();
    auto other = Exchange(server.Port(), "GET /other HTTP/1.1\r\n\r\n");
    othersServed = othersServed && other && other->status == 200 &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(1);
  });
  ASSERT_TRUE(response);
  EXPECT_EQ(response->bodyLength, kSize);
  EXPECT_EQ(received, kSize);
  EXPECT_EQ(nonZero, 0);
  EXPECT_EQ(pauses, 4);
  EXPECT_TRUE(threadsFree) << "a pool thread stayed with the paused reader";
  EXPECT_TRUE(othersServed) << "another connection waited behind the paused reader";
  const long long growth = peak - before;
  std::printf("resident memory growth during the 1 GiB send: %lld KiB\n", growth / 1024);
  EXPECT_LT(growth, 16LL * 1024 * 1024);
}

}  // namespace
}  // namespace velto::test

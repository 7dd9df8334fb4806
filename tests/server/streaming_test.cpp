// Large responses: a file streamed to a slow reader with flat memory,
// requests that arrive while a response is still going out, a file that
// shrinks after its head went out, and a peer that resets in the middle.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/EchoHandler.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

// The byte at an offset of the test file: a pattern that shows a lost,
// repeated or reordered chunk.
char PatternByte(long long offset) { return static_cast<char>((offset * 7 + offset / 16384) & 0xff); }

// Writes the file piece by piece, so that making it costs no memory.
void WritePatternFile(const std::string& path, long long size) {
  std::ofstream out(path, std::ios::binary);
  std::string piece(1 << 20, '\0');
  for (long long done = 0; done < size;) {
    long long now = std::min<long long>(static_cast<long long>(piece.size()), size - done);
    for (long long i = 0; i < now; ++i) piece[static_cast<std::size_t>(i)] = PatternByte(done + i);
    out.write(piece.data(), static_cast<std::streamsize>(now));
    done += now;
  }
}

class StreamingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Start()); }

  void ServeFileOf(long long size) {
    std::string path = m_server.Home().Path("big.bin");
    WritePatternFile(path, size);
    m_handler.ServeFile(path);
  }

  EchoHandler m_handler;
  TestServer m_server{m_handler};
};

TEST_F(StreamingTest, LargeFileReachesASlowReaderCompletelyWithFlatMemory) {
  constexpr long long kSize = 64LL * 1024 * 1024;
  ServeFileOf(kSize);

  RawClient::Options slow;
  slow.receiveBuffer = 4096;  // the server's sends are refused again and again
  RawClient client(slow);
  ASSERT_TRUE(client.Connect(m_server.Port()));
  ASSERT_TRUE(client.Send("GET /file HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));

  const long long before = ResidentBytes();
  long long peak = before;
  long long offset = 0;
  long long mismatches = 0;
  long long sinceSample = 0;
  auto response = client.ReadResponse(false, [&](const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) mismatches += data[i] != PatternByte(offset + static_cast<long long>(i));
    offset += static_cast<long long>(size);
    sinceSample += static_cast<long long>(size);
    if (sinceSample >= (1 << 20)) {
      sinceSample = 0;
      peak = std::max(peak, ResidentBytes());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a slow reader
    }
  });
  ASSERT_TRUE(response);
  EXPECT_EQ(response->Header("Content-Length"), std::to_string(kSize));
  EXPECT_EQ(response->bodyLength, kSize);
  EXPECT_EQ(mismatches, 0);
  const long long growth = peak - before;
  std::printf("resident memory growth during the 64 MiB send: %lld KiB\n", growth / 1024);
  EXPECT_LT(growth, 16LL * 1024 * 1024);

  // The keep-alive connection serves the next request after the stream.
  ASSERT_TRUE(client.Send("GET /after HTTP/1.1\r\n\r\n"));
  auto after = client.ReadResponse();
  ASSERT_TRUE(after);
  EXPECT_NE(after->body.find("path=/after\n"), std::string::npos);
}

TEST_F(StreamingTest, RequestsArrivingWhileAResponseIsPendingAreServedAfterIt) {
  constexpr long long kSize = 4LL * 1024 * 1024;
  ServeFileOf(kSize);
  RawClient::Options slow;
  slow.receiveBuffer = 4096;
  RawClient client(slow);
  ASSERT_TRUE(client.Connect(m_server.Port()));
  // The second GET rides in the same segment as the first, the third comes
  // while the file is still going out: neither is lost nor answered early.
  ASSERT_TRUE(client.Send("GET /file HTTP/1.1\r\nConnection: keep-alive\r\n\r\nGET /second HTTP/1.1\r\n\r\n"));
  pollfd arriving{client.Fd(), POLLIN, 0};
  ASSERT_EQ(poll(&arriving, 1, 10000), 1) << "the file begins to come";
  ASSERT_TRUE(client.Send("GET /third HTTP/1.1\r\n\r\n"));

  auto file = client.ReadResponse(false, [](const char*, std::size_t) {});
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bodyLength, kSize);
  auto second = client.ReadResponse();
  ASSERT_TRUE(second);
  EXPECT_NE(second->body.find("path=/second\n"), std::string::npos);
  auto third = client.ReadResponse();
  ASSERT_TRUE(third);
  EXPECT_NE(third->body.find("path=/third\n"), std::string::npos);
  EXPECT_EQ(m_handler.RequestCount(), 3);
}

TEST_F(StreamingTest, FileStopsAtTheLengthTheHeadAnnounced) {
  ServeFileOf(1024 * 1024);
  RawClient client;
  ASSERT_TRUE(client.Connect(m_server.Port()));
  // 40000 is not a multiple of the chunk size: the last chunk is cut.
  ASSERT_TRUE(client.Send("GET /file?limit=40000 HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
  auto part = client.ReadResponse();
  ASSERT_TRUE(part);
  ASSERT_EQ(part->body.size(), 40000u);
  EXPECT_EQ(part->body.back(), PatternByte(39999));
  // Not one byte more followed: the next answer starts right after.
  ASSERT_TRUE(client.Send("GET /next HTTP/1.1\r\n\r\n"));
  auto next = client.ReadResponse();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->statusLine.rfind("HTTP/1.1 200", 0), 0u) << next->statusLine;
  EXPECT_NE(next->body.find("path=/next\n"), std::string::npos);
}

// Cuts the file down right after the head announced its whole length, as
// another program truncating it at that moment would.
class ShrinkingFileHandler : public EchoHandler {
 public:
  ShrinkingFileHandler(std::string path, off_t keep) : m_strPath(std::move(path)), m_nKeep(keep) {
    ServeFile(m_strPath);
  }
  CAnswer Dispatch(const CRequest& request, const CPeer& peer) override {
    CAnswer answer = EchoHandler::Dispatch(request, peer);
    if (request.m_strPath == "/file") {
      EXPECT_EQ(truncate(m_strPath.c_str(), m_nKeep), 0);
    }
    return answer;
  }

 private:
  std::string m_strPath;
  off_t m_nKeep;
};

// The client counts the body by the length the head announced; a body that
// ends short of it can only be told apart from the next response by the end
// of the connection.
TEST(StreamingShrinkTest, FileThatShrinksEndsItsBodyEarlyAndTheConnection) {
  constexpr long long kAnnounced = 1024 * 1024;
  // Nothing left at all (the head waits for body bytes that never come),
  // and a cut in the middle of the stream.
  for (long long keep : {0LL, 100000LL}) {
    SCOPED_TRACE(keep);
    TempDir dir;
    std::string path = dir.Path("shrinking.bin");
    WritePatternFile(path, kAnnounced);
    ShrinkingFileHandler handler(path, static_cast<off_t>(keep));
    TestServer server(handler);
    ASSERT_TRUE(server.Start());
    RawClient client;
    ASSERT_TRUE(client.Connect(server.Port()));
    ASSERT_TRUE(client.Send("GET /file HTTP/1.1\r\nConnection: keep-alive\r\n\r\nGET /next HTTP/1.1\r\n\r\n"));

    std::string received = client.ReadUntilClose();
    std::size_t bodyStart = received.find("\r\n\r\n");
    ASSERT_NE(bodyStart, std::string::npos);
    bodyStart += 4;
    EXPECT_NE(received.substr(0, bodyStart).find("Content-Length: " + std::to_string(kAnnounced)), std::string::npos);
    // The bytes the file still had, not one more, and then the close.
    ASSERT_EQ(static_cast<long long>(received.size() - bodyStart), keep);
    long long mismatches = 0;
    for (long long i = 0; i < keep; ++i)
      mismatches += received[bodyStart + static_cast<std::size_t>(i)] != PatternByte(i);
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(StreamingTest, PeerResettingMidResponseEndsOnlyThatConnection) {
  ServeFileOf(16LL * 1024 * 1024);
  RawClient other;
  ASSERT_TRUE(other.Connect(m_server.Port()));

  for (int round = 0; round < 3; ++round) {
    RawClient::Options slow;
    slow.receiveBuffer = 4096;
    RawClient quitter(slow);
    ASSERT_TRUE(quitter.Connect(m_server.Port()));
    ASSERT_TRUE(quitter.Send("GET /file HTTP/1.1\r\n\r\n"));
    std::string first;
    for (int wait = 0; wait < 200 && first.empty(); ++wait) first = quitter.ReadAvailable(50);
    ASSERT_FALSE(first.empty());
    // A reset at once, or a plain close with unread bytes, which the
    // client's kernel answers with a reset: the server's later sends fail
    // with EPIPE, which must not raise SIGPIPE.
    if (round == 1)
      quitter.Close();
    else
      quitter.CloseWithReset();
  }

  // The process is alive and the other connection is served.
  ASSERT_TRUE(other.Send("GET /still HTTP/1.1\r\n\r\n"));
  auto response = other.ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_NE(response->body.find("path=/still\n"), std::string::npos);
  other.Close();
  EXPECT_TRUE(WaitUntil([&] { return m_server.Server().ClientCount() == 0; })) << m_server.Server().ClientCount();
}

}  // namespace
}  // namespace velto::test

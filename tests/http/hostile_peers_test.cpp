// Peers that try to tie the server up: remote clients refused with bodies
// they would like read, clients that trickle their head, and crowds past the
// connection caps. The local user must always get in.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerLog.h"
#include "server/WebServer.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

using Clock = std::chrono::steady_clock;

// The resident memory of this process (which runs the server), in KiB.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(HostilePeers, RefusedRemoteIsAnsweredFromItsHeadAndMemoryStaysFlat) {
  GalleryServer gallery;
  ServerLimits limits;
  limits.maxPerAddress = 400;  // all the clients below come from one address
  gallery.SetLimits(limits);
  gallery.SetWebShare(0);
  ASSERT_TRUE(gallery.Start());

  // One refused client that never sends its declared body still gets its answer.
  RawClient single({.localAddress = GalleryServer::kRemoteAddress});
  ASSERT_TRUE(single.Connect(gallery.Port()));
  ASSERT_TRUE(single.Send("POST /x?action=tag HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n"));
  auto answer = single.ReadResponse();
  ASSERT_TRUE(answer) << "answered without waiting for the body";
  EXPECT_EQ(answer->status, 403);
  EXPECT_EQ(answer->Header("connection"), "close");
  EXPECT_TRUE(single.WaitForClose());

  // 300 such clients sending 1 MiB bodies at once: none is kept.
  constexpr int kClients = 300;
  const std::string head = "POST /x?action=tag HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n";
  const std::string body(1048576, 'b');
  const long before = ResidentKiB();
  long peak = before;
  std::vector<RawClient> clients;
  clients.reserve(kClients);
  for (int i = 0; i < kClients; ++i) {
    RawClient& client = clients.emplace_back(RawClient::Options{.localAddress = GalleryServer::kRemoteAddress});
    ASSERT_TRUE(client.Connect(gallery.Port())) << i;
    ASSERT_TRUE(client.Send(head)) << i;
    client.Send(body);  // the server may close before all of it is in
    peak = std::max(peak, ResidentKiB());
  }
  for (RawClient& client : clients) {
    auto refused = client.ReadResponse();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    peak = std::max(peak, ResidentKiB());
  }
  // Reading the bodies would have cost 300 MiB; the threads themselves cost
  // some 16 MiB (more under the sanitizers, whose stacks are larger).
  RecordProperty("resident_growth_kib", static_cast<int>(peak - before));
  EXPECT_LT(peak - before, 150 * 1024) << "KiB before " << before << ", peak " << peak;
}

TEST(HostilePeers, TricklingHeadIsCutAtItsDeadline) {
  GalleryServer gallery;
  ServerLimits limits;
  limits.headerTimeoutMs = 1000;
  gallery.SetLimits(limits);
  ASSERT_TRUE(gallery.Start());

  RawClient client;
  ASSERT_TRUE(client.Connect(gallery.Port()));
  const auto start = Clock::now();
  ASSERT_TRUE(client.Send("GET /folder.htm HTTP/1.1\r\nX-Slow: "));
  // One byte every 100 ms: never idle, never done. Only the deadline ends it.
  bool sendFailed = false;
  while (!client.PeerClosed() && Clock::now() - start < std::chrono::seconds(30)) {
    if (!client.Send("a")) {
      sendFailed = true;
      break;
    }
    client.ReadAvailable(100);
  }
  const auto elapsed = Clock::now() - start;
  EXPECT_TRUE(client.PeerClosed() || sendFailed) << "the server kept the trickling connection";
  EXPECT_GE(elapsed, std::chrono::milliseconds(900)) << "cut before its deadline";
  EXPECT_LT(elapsed, std::chrono::seconds(30));

  // A whole head is answered as ever.
  auto page = gallery.Exchange("GET /folder.htm HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

TEST(HostilePeers, PastTheCapsTheLocalUserStillGetsIn) {
  GalleryServer gallery;
  gallery.Home().MakeDir("Log");
  ServerLimits limits;
  limits.maxPerAddress = 4;
  limits.maxRemote = 6;
  gallery.SetLimits(limits);
  gallery.SetWebShare(1);
  ASSERT_TRUE(gallery.Start());
  const std::string get = "GET /folder.htm HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";

  auto admitted = [&](RawClient& client) {
    if (!client.Connect(gallery.Port()) || !client.Send(get)) return false;
    auto r = client.ReadResponse();
    return r && r->status == 200;
  };
  std::vector<RawClient> kept;
  kept.reserve(8);
  for (int i = 0; i < 4; ++i) {
    RawClient& client = kept.emplace_back(RawClient::Options{.localAddress = "127.0.0.2"});
    EXPECT_TRUE(admitted(client)) << "remote " << i;
  }
  RawClient fifth({.localAddress = "127.0.0.2"});
  EXPECT_FALSE(admitted(fifth)) << "past the cap of one address";
  for (int i = 0; i < 2; ++i) {
    RawClient& client = kept.emplace_back(RawClient::Options{.localAddress = "127.0.0.4"});
    EXPECT_TRUE(admitted(client)) << "other remote " << i;
  }
  RawClient seventh({.localAddress = "127.0.0.5"});
  EXPECT_FALSE(admitted(seventh)) << "past the cap of all remote connections";

  std::vector<RawClient> local;
  for (const char* from : {"127.0.0.1", GalleryServer::kHostAddress}) {
    for (int i = 0; i < 8; ++i) {
      RawClient& client = local.emplace_back(RawClient::Options{.localAddress = from});
      EXPECT_TRUE(admitted(client)) << from << " " << i;
    }
  }

  // Refusals close at once and are told in one line.
  gallery.Server().Log().Flush();
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(gallery.Home().Path("Log")))
    log += gallery.Home().ReadFile(entry.path().string());
  EXPECT_EQ(CountOf(log, "Connection limit reached"), 1) << log;

  // Connections that end give their places back.
  kept.clear();
  EXPECT_TRUE(WaitUntil([&] {
    RawClient later({.localAddress = "127.0.0.5"});
    return admitted(later);
  }));
}

}  // namespace
}  // namespace velto::test

// Static files are sent from descriptors kept open between requests: the
// bytes and the length must always be the file's as it is now, and a send
// already running keeps the version it started with.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gallery/Site.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

// Files are written into templates/ of the server's home after the start, and a request for
// "/name" finds them there. The assertion in SetUp keeps a test body from running without a
// server.
class KeptOpenFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gallery.Start()); }

  std::optional<HttpResponse> Get(const std::string& name) {
    return gallery.Exchange("GET /" + name + " HTTP/1.1\r\n\r\n");
  }

  GalleryServer gallery;
};

TEST_F(KeptOpenFilesTest, OneFileOnManyConnectionsAtOnce) {
  std::string content;
  // The letters repeat after 26 bytes, so a body read from a wrong offset, as by two sends sharing
  // one file position, differs unless the shift is a multiple of 26.
  for (int i = 0; i < 20000; ++i) content += static_cast<char>('a' + i % 26);
  gallery.Home().WriteFile("templates/shared.txt", content);
  constexpr int kClients = 8;
  constexpr int kRequests = 50;
  // A thread writes its own element alone, so no lock is needed; the counts are read after the
  // joins.
  std::vector<int> good(kClients, 0);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      RawClient client;
      if (!client.Connect(gallery.Port())) return;
      for (int i = 0; i < kRequests; ++i) {
        if (!client.Send("GET /shared.txt HTTP/1.1\r\nConnection: keep-alive\r\n\r\n")) return;
        auto r = client.ReadResponse();
        if (!r || r->status != 200 || r->body != content) return;
        ++good[c];
      }
    });
  }
  for (auto& t : clients) t.join();
  for (int c = 0; c < kClients; ++c) EXPECT_EQ(good[c], kRequests) << "client " << c;
}

struct Change {
  const char* name;
  std::function<void(const std::string& path)> apply;
  int status;
  std::string body;  // after the change
};

void Touch(const std::string& path) {
  // A later write time than the first version, however coarse the clock.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
}

// Opening with in and out keeps the file and its length, where out alone would truncate it.
// Shorter content would leave the old tail, so the callers write 14 bytes over 14.
void Overwrite(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

TEST_F(KeptOpenFilesTest, NextRequestAfterAChangeSeesTheFileAsItIsNow) {
  const std::vector<Change> changes = {
      {"rewritten in place, same size",
       [](const std::string& p) {
         Overwrite(p, "second version");
         Touch(p);
       },
       200, "second version"},
      {"rewritten in place, same size and write time",
       [](const std::string& p) {
         // With size and write time as before, the inode's change time still tells the versions
         // apart: the system moves it on, and setting the write time back does not restore it.
         auto written = fs::last_write_time(p);
         Overwrite(p, "second version");
         fs::last_write_time(p, written);
       },
       200, "second version"},
      {"replaced by rename",
       [](const std::string& p) {
         // The temporary stream closes at the end of this statement, so the content is complete
         // before the rename. The name then leads to another inode, while a kept descriptor still
         // refers to the old one.
         std::ofstream(p + ".new") << "a replacement, longer";
         fs::rename(p + ".new", p);
       },
       200, "a replacement, longer"},
      {"truncated", [](const std::string& p) { fs::resize_file(p, 5); }, 200, "first"},
      {"truncated to nothing", [](const std::string& p) { fs::resize_file(p, 0); }, 200, ""},
      {"deleted", [](const std::string& p) { fs::remove(p); }, 404, ""},
  };
  int n = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const std::string name = "changed" + std::to_string(n++) + ".txt";
    const std::string path = gallery.Home().WriteFile("templates/" + name, "first version!");
    // The second request can be answered from the descriptor the first one left open, so the
    // change meets a kept file.
    for (int i = 0; i < 2; ++i) {
      auto before = Get(name);
      ASSERT_TRUE(before);
      EXPECT_EQ(before->body, "first version!");
    }
    change.apply(path);
    auto after = Get(name);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, change.status);
    if (change.status == 200) {
      EXPECT_EQ(after->body, change.body);
      EXPECT_EQ(after->Header("content-length"), std::to_string(change.body.size()));
    }
  }
}

TEST_F(KeptOpenFilesTest, SendUnderWayKeepsItsVersionWhenTheFileIsReplaced) {
  std::string first(32 << 20, 'x');
  // Letters at the start of the 8192 blocks of 4096 bytes make a swapped or skipped block visible.
  for (std::size_t i = 0; i < first.size(); i += 4096) first[i] = static_cast<char>('A' + (i / 4096) % 26);
  const std::string path = gallery.Home().WriteFile("templates/big.bin", first);

  RawClient::Options slow;
  slow.receiveBuffer = 4096;
  RawClient reader(slow);
  ASSERT_TRUE(reader.Connect(gallery.Port()));
  ASSERT_TRUE(reader.Send("GET /big.bin HTTP/1.1\r\nConnection: close\r\n\r\n"));
  // The head and the first bytes are in: the send has its descriptor.
  std::string start;
  // The head can arrive in pieces, so the search covers what has come so far; a closed connection
  // or an error ends the test instead of looping. Body bytes that come along stay in start.
  while (start.find("\r\n\r\n") == std::string::npos) {
    char piece[4096];
    ssize_t got = recv(reader.Fd(), piece, sizeof piece, 0);
    ASSERT_GT(got, 0);
    start.append(piece, static_cast<std::size_t>(got));
  }

  {
    // A rename leaves the old inode's bytes untouched; writing in place would change what the
    // running send reads.
    std::ofstream(path + ".new") << "the new version";
    fs::rename(path + ".new", path);
  }
  // The new version is answered (and replaces the kept descriptor) while
  // the old send has most of its bytes still to go.
  auto fresh = Get("big.bin");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->body, "the new version");
  // Emptying the cache must not close the descriptor that the old send still reads from.
  gallery.Site().openFiles->Clear();

  std::string rest = start + reader.ReadUntilClose();
  auto old = ParseResponse(rest);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->status, 200);
  // Has to hold before the comparison below, which reads as many bytes from the body as first has.
  ASSERT_EQ(old->body.size(), first.size());
  // The first differing byte, not the 32 MiB, if it fails.
  auto differ = std::mismatch(first.begin(), first.end(), old->body.begin());
  EXPECT_EQ(differ.first - first.begin(), static_cast<std::ptrdiff_t>(first.size()));
}

}  // namespace
}  // namespace velto::test

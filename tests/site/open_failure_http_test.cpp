// A static file that cannot be opened is answered with the status its errno
// maps to, over a real connection: refused access is 403, a server out of
// descriptors 503 (and it serves again once it has them back).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "gallery/Site.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

class OpenFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gallery.Home().WriteFile("templates/page.txt", "page");
    ASSERT_TRUE(gallery.Start());
  }

  GalleryServer gallery;
};

// Even root may not read a write-only sysctl: the open fails with EACCES
// after the lookup found a regular file.
TEST_F(OpenFailureTest, AccessRefusedByTheSystemIsForbidden) {
  const char* writeOnly = "/proc/sys/vm/drop_caches";
  std::FILE* probe = std::fopen(writeOnly, "r");
  int probeError = errno;
  if (probe) std::fclose(probe);
  if (probe || probeError != EACCES) GTEST_SKIP() << writeOnly << " is readable here";
  std::filesystem::create_symlink(writeOnly, gallery.Home().Path("templates/refused.txt"));

  auto r = gallery.Exchange("GET /refused.txt HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->statusLine, "HTTP/1.1 403 Forbidden");
  EXPECT_NE(r->body.find("HTTP Error 403 - Forbidden"), std::string::npos) << r->body;
}

TEST_F(OpenFailureTest, NoDescriptorLeftIsServiceUnavailableForNow) {
  RawClient client;
  ASSERT_TRUE(client.Connect(gallery.Port()));
  const std::string request = "GET /page.txt HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";
  ASSERT_TRUE(client.Send(request));
  auto first = client.ReadResponse();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);

  // The lowest free descriptor becomes the limit, and any hole below it is
  // filled, so every open in the process fails with EMFILE while the
  // connection, already open, goes on. The server's own threads may close a
  // descriptor meanwhile (a log file, a finished thread's); then the open
  // finds that hole and the request is made again.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> fillers;
  bool sent = false;
  std::optional<HttpResponse> refused;
  WaitUntil(
      [&] {
        // A descriptor kept open from an earlier answer would answer again
        // without an open; this is about an open that fails.
        gallery.Site().openFiles->Clear();
        for (int fd; (fd = dup(0)) >= 0;) fillers.push_back(fd);
        sent = client.Send(request);
        refused = client.ReadResponse();
        return !sent || !refused || refused->status != 200;
      },
      std::chrono::seconds(1));
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  for (int fd : fillers) close(fd);
  ASSERT_TRUE(sent);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->statusLine, "HTTP/1.1 503 Service Unavailable");
  EXPECT_NE(refused->body.find("HTTP Error 503"), std::string::npos) << refused->body;

  ASSERT_TRUE(client.Send(request));
  auto again = client.ReadResponse();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, "page");
}

}  // namespace
}  // namespace velto::test

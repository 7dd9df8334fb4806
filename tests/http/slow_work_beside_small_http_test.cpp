// The real server on two loops, while eight first listings each make a
// hundred thumbnails and twenty guests sign in (a password hash each, one
// at a time): every 4 KiB file asked for on other connections meanwhile is
// answered while that work is still in flight, and the engine adds no
// thread for the waiting work. How fast those answers come is the bench's
// to measure (bench/slow_work_bench.cpp), not this test's.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gallery/access/GuestPassword.h"
#include "gallery/RequestActivity.h"
#include "gallery/Site.h"
#include "platform/Settings.h"
#include "tests/gallery/TestImages.h"
#include "tests/http/ThumbnailListings.h"
#include "server/WebServer.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

constexpr int kListings = 8;
constexpr int kPhotosEach = 100;
constexpr int kSignIns = 20;
constexpr int kSmallRequests = 200;
constexpr const char* kPassword = "a guest's password";

std::optional<HttpResponse> Send(int port, const std::string& request, const std::string& from) {
  RawClient::Options options;
  options.localAddress = from;
  options.timeoutMs = 600000;  // a loaded machine takes a while for all of them
  RawClient client(options);
  if (!client.Connect(port) || !client.Send(request)) return std::nullopt;
  return client.ReadResponse();
}

TEST(SlowWorkBesideSmall, SmallFilesAreAnsweredWhileListingsAndSignInsAreInFlight) {
  GalleryServer gallery;
  ServerLimits limits;
  limits.loops = 2;
  gallery.SetLimits(limits);
  gallery.Home().WriteFile("templates/small.txt", std::string(4096, 's'));
  std::vector<std::pair<std::string, std::string>> albums;
  TestImage photo(1600, 1200, {30, 90, 150});
  photo.Fill(400, 300, 800, 600, {220, 180, 20});
  for (int a = 0; a < kListings; ++a) {
    const std::string alias = "a" + std::to_string(a);
    const std::string folder = gallery.Home().MakeDir("albums/" + alias);
    for (int p = 0; p < kPhotosEach; ++p) ASSERT_TRUE(photo.Save(folder + "/p" + std::to_string(p) + ".jpg"));
    albums.emplace_back(alias, folder);
  }
  gallery.SetAlbums(albums);
  gallery.SetWebShare(1);
  std::string hash;
  ASSERT_TRUE(HashGuestPassword(kPassword, hash));
  ASSERT_TRUE(CSettings(gallery.Config()).SetGuestPasswordHash(hash));
  ASSERT_TRUE(gallery.Start());
  const int port = gallery.Port();

  // The server up and one small file served: its loop's thread is there.
  std::optional<HttpResponse> first = Send(port, "GET /small.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "127.0.0.1");
  ASSERT_TRUE(first);
  const std::size_t before = ThreadCount();

  std::atomic<int> slowDone{0};
  std::vector<std::optional<HttpResponse>> listings(kListings), signIns(kSignIns);
  std::vector<std::thread> slow;
  for (int a = 0; a < kListings; ++a) {
    slow.emplace_back([&, a] {
      listings[a] = Send(port, "GET /a" + std::to_string(a) + "/?action=lt HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: pagetype=all\r\n\r\n",
                         "127.0.0.1");
      ++slowDone;
    });
  }
  const std::string body = "password=a+guest%27s+password";
  for (int s = 0; s < kSignIns; ++s) {
    slow.emplace_back([&, s] {
      signIns[s] = Send(port,
                        "POST /signin.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                        "application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body,
                        GalleryServer::kRemoteAddress);
      ++slowDone;
    });
  }
  // Every listing and a sign-in are being served before the small ones ask.
  ASSERT_TRUE(WaitUntil([&] { return gallery.Site().activity->InFlight() >= kListings + 1; }));

  std::size_t threadsSeen = 0;
  int answered = 0;
  int slowDoneAtEnd = 0;
  {
    RawClient::Options options;
    options.timeoutMs = 600000;
    for (int i = 0; i < kSmallRequests; ++i) {
      RawClient client(options);
      ASSERT_TRUE(client.Connect(port)) << i;
      ASSERT_TRUE(client.Send("GET /small.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) << i;
      std::optional<HttpResponse> small = client.ReadResponse();
      ASSERT_TRUE(small) << i;
      EXPECT_EQ(small->status, 200);
      EXPECT_EQ(small->body.size(), 4096u);
      ++answered;
      threadsSeen = std::max(threadsSeen, ThreadCount());
    }
    slowDoneAtEnd = slowDone.load();
  }
  EXPECT_EQ(answered, kSmallRequests);
  // The slow work was still in flight when the last small file came.
  EXPECT_LT(slowDoneAtEnd, kListings + kSignIns);

  for (std::thread& client : slow) client.join();
  for (int a = 0; a < kListings; ++a) {
    ASSERT_TRUE(listings[a]) << a;
    EXPECT_EQ(listings[a]->status, 200);
    EXPECT_EQ(Occurrences(listings[a]->body, "/thumbnail/"), static_cast<std::size_t>(kPhotosEach)) << a;
  }
  for (int s = 0; s < kSignIns; ++s) {
    ASSERT_TRUE(signIns[s]) << s;
    EXPECT_EQ(signIns[s]->status, 302) << s;
    EXPECT_NE(signIns[s]->Header("set-cookie"), "") << s;
  }

  // The workers were there from the start and the loops' threads are two
  // at most (one was there before): whatever else came are this test's
  // clients and the site's decode threads (one a core, started with the
  // first decode). Nothing grows with the requests that wait.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t clients = kListings + kSignIns;
  EXPECT_LE(threadsSeen, before + 1 + clients + cores) << "before: " << before;
  EXPECT_LE(gallery.Server().PoolThreadCount(), 2u);
}

}  // namespace
}  // namespace velto::test

// The site's decode threads through the real server: a first listing
// beside a warmer busy on a thousand new photos is decoded by the requests'
// pool while the warmer's queue stands, and twenty listings at once add no
// thread beyond the pool and the listings' own.

#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gallery/media/DecodeService.h"
#include "http/ServerLimits.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/Site.h"
#include "gallery/thumbnails/ThumbnailWarmer.h"
#include "tests/gallery/TestImages.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

constexpr int kTimeoutMs = 300000;

// count copies of photo in folder, p0000.jpg on; names of four digits
// from 0 up to 99 have checksums of their own, so share no thumbnail. A
// write time other than now keeps the copies from sharing one with copies
// of the same names elsewhere.
bool CopiesOf(const std::string& photo, const std::string& folder, int count, time_t written = 0) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/p%04d.jpg", i);
    std::error_code error;
    if (!std::filesystem::copy_file(photo, folder + name, error)) return false;
    const utimbuf times{written, written};
    if (written && utime((folder + name).c_str(), &times) != 0) return false;
  }
  return true;
}

// A listing with every photo on one page.
std::optional<HttpResponse> GetAll(int port, const std::string& target) {
  RawClient::Options options;
  options.timeoutMs = kTimeoutMs;
  RawClient client(options);
  if (!client.Connect(port)) return std::nullopt;
  if (!client.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: pagetype=all\r\n\r\n"))
    return std::nullopt;
  return client.ReadResponse();
}

bool SavePhoto(const std::string& path, int width, int height) {
  TestImage image(width, height, {90, 160, 60});
  image.Fill(width / 4, height / 4, width / 3, height / 3, {200, 40, 30});
  return image.Save(path);
}

std::size_t ProcessThreads() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

TEST(DecodeThreads, AListingBesideABusyWarmerIsDecodedWhileTheWarmersQueueStands) {
  ASSERT_TRUE(StartImageLibrary("velto-test"));
  GalleryServer gallery;
  const std::string busy = gallery.Home().MakeDir("albums/busy");
  const std::string listed = gallery.Home().MakeDir("albums/listed");
  ASSERT_TRUE(SavePhoto(gallery.Home().Path("small.jpg"), 640, 480));
  ASSERT_TRUE(SavePhoto(gallery.Home().Path("large.jpg"), 1600, 1200));
  ASSERT_TRUE(CopiesOf(gallery.Home().Path("small.jpg"), busy, 1000));
  ASSERT_TRUE(CopiesOf(gallery.Home().Path("large.jpg"), listed, 100, 1577836800));  // 2020-01-01
  // The warmer walks busy/ first, and queues its thousand before these.
  gallery.SetAlbums({{"busy", busy}, {"listed", listed}});
  ASSERT_TRUE(gallery.Start());
  CDecodeService& decode = *gallery.Site().decode;

  WarmingOptions options;
  options.quietAfterRequests = 100ms;
  CThumbnailWarmer warmer(gallery.Site(), options);
  ASSERT_TRUE(warmer.Start());
  WaitUntil([&] { return decode.Counts().aheadStarted > 0; }, 60s);
  const DecodeCounts before = decode.Counts();
  ASSERT_GT(before.aheadStarted, 0u) << "the warmer is at work";

  // While some but not all of the listing's decodes have ended, its works
  // are queued or running: the warmer's queue must not move on.
  std::atomic<bool> listing{true};
  std::vector<std::uint64_t> aheadStartedWithin;
  std::thread watcher([&] {
    while (listing) {
      const std::uint64_t doneBefore = decode.Counts().requestsDone - before.requestsDone;
      const std::uint64_t ahead = decode.Counts().aheadStarted;
      const std::uint64_t doneAfter = decode.Counts().requestsDone - before.requestsDone;
      if (doneBefore > 0 && doneAfter < 100) aheadStartedWithin.push_back(ahead);
      std::this_thread::yield();
    }
  });
  std::optional<HttpResponse> page = GetAll(gallery.Port(), "/listed/?action=lt");
  listing = false;
  watcher.join();
  const DecodeCounts after = decode.Counts();

  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(Occurrences(page->body, "/thumbnail/"), 100u);
  EXPECT_EQ(after.requestsDone - before.requestsDone, 100u) << "every photo of the listing on the requests' pool";
  ASSERT_FALSE(aheadStartedWithin.empty()) << "the watcher saw the listing's decodes under way";
  // An idle-priority thread that found no request waiting may be held off
  // the processor before it counts the work it took, so each may count one
  // after the listing's began; none takes a second while they run.
  const std::uint64_t aheadThreads = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_LE(*std::max_element(aheadStartedWithin.begin(), aheadStartedWithin.end()) -
                *std::min_element(aheadStartedWithin.begin(), aheadStartedWithin.end()),
            aheadThreads)
      << "work done ahead started beside the listing's";
  EXPECT_LT(after.aheadDone, 1000u) << "the warmer still had its thousand to make";
  warmer.Stop();
}

// Threads started by each listing for its photos would grow with the
// listings; the pool stays as it is.
TEST(DecodeThreads, TwentyListingsAtOnceAddNoThreadBeyondThePoolAndTheServersOwn) {
  ASSERT_TRUE(StartImageLibrary("velto-test"));
  GalleryServer gallery;
  constexpr int kListings = 20;
  constexpr int kPhotos = 12;
  ASSERT_TRUE(SavePhoto(gallery.Home().Path("photo.jpg"), 800, 600));
  std::vector<std::pair<std::string, std::string>> albums;
  for (int i = 0; i < kListings; ++i) {
    const std::string alias = "f" + std::to_string(i);
    const std::string folder = gallery.Home().MakeDir("albums/" + alias);
    ASSERT_TRUE(CopiesOf(gallery.Home().Path("photo.jpg"), folder, kPhotos));
    albums.emplace_back(alias, folder);
  }
  gallery.SetAlbums(albums);
  ASSERT_TRUE(gallery.Start());
  CDecodeService& decode = *gallery.Site().decode;

  // The server's fixed threads, this one and the watcher; the clients
  // here are counted out.
  std::atomic<bool> running{true};
  std::atomic<std::size_t> clientsRunning{0};
  std::atomic<std::size_t> most{0};
  std::thread watcher([&] {
    while (running) {
      most = std::max(most.load(), ProcessThreads() - clientsRunning);
      std::this_thread::sleep_for(200us);
    }
  });
  WaitUntil([&] { return most > 0; });  // its first look
  const std::size_t fixed = most;

  std::vector<std::optional<HttpResponse>> pages(kListings);
  std::vector<std::thread> clients;
  for (int i = 0; i < kListings; ++i) {
    ++clientsRunning;
    clients.emplace_back([&, i] { pages[i] = GetAll(gallery.Port(), "/f" + std::to_string(i) + "/?action=lt"); });
  }
  for (std::thread& client : clients) {
    client.join();
    --clientsRunning;
  }
  running = false;
  watcher.join();

  for (int i = 0; i < kListings; ++i) {
    ASSERT_TRUE(pages[i]) << i;
    EXPECT_EQ(Occurrences(pages[i]->body, "/thumbnail/"), static_cast<std::size_t>(kPhotos)) << i;
  }
  const std::size_t pool = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(decode.ThreadCount(), pool) << "the requests' pool, nothing started for work done ahead";
  // Photos of one name and second share their listing thumbnail: a
  // listing may find another's made.
  EXPECT_GE(decode.Counts().requestsDone, static_cast<std::uint64_t>(kPhotos));
  // The server's loops take a thread each as connections come (its
  // workers were there from the start); every other thread new is the
  // pool's.
  std::printf("threads: %zu fixed, at most %zu with %d listings at once on a pool of %zu\n", fixed, most.load(),
              kListings, pool);
  EXPECT_LE(most.load(), fixed + pool + static_cast<std::size_t>(kMaxLoopThreads));
}

}  // namespace
}  // namespace velto::test

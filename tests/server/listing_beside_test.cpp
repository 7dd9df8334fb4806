// A first listing of a page of 100 new photos, whose thumbnails take the
// listing's thread for a long while, does not make small requests on
// another connection wait: they are answered within a few milliseconds.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/gallery/TestImages.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/RawClient.h"

namespace velto::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 100;

// Counts occurrences that do not overlap, as each search resumes behind the last match: "aa" is
// found once in "aaa". The piece must not be empty, or the search would never advance.
std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

TEST(ListingBeside, SmallRequestsWaitNotForAListingThatMakesAHundredThumbnails) {
  GalleryServer gallery;
  const std::string folder = gallery.Home().MakeDir("albums/photos");
  TestImage photo(2400, 1600, {120, 140, 90});
  photo.Fill(800, 500, 800, 500, {200, 30, 40});
  ASSERT_TRUE(photo.Save(folder + "/p000.jpg"));
  // The photo is encoded once and then copied as p001 to p099, which with p000 makes 100 files.
  for (int i = 1; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/p%03d.jpg", i);
    std::filesystem::copy_file(folder + "/p000.jpg", folder + name);
  }
  gallery.Home().WriteFile("templates/small.bin", std::string(4096, 's'));
  gallery.SetAlbums({{"photos", folder}});
  ASSERT_TRUE(gallery.Start());

  RawClient small;
  ASSERT_TRUE(small.Connect(gallery.Port()));
  auto ask = [&small] {
    return small.Send("GET /small.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n") &&
           small.ReadResponse().has_value();
  };
  // Asked once before the listing starts, so connecting is not part of the times measured later.
  ASSERT_TRUE(ask());

  // Only this flag is atomic. The listing and its time are plain variables, because the test reads
  // them after the join.
  std::atomic<bool> listed{false};
  std::string listing;
  Clock::duration listingTime{};
  std::thread lister([&] {
    RawClient::Options options;
    options.timeoutMs = 300000;  // a slow machine decodes the page for a while
    RawClient client(options);
    const auto start = Clock::now();
    if (client.Connect(gallery.Port()) &&
        client.Send("GET /photos/?action=lt HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: pagetype=all\r\n\r\n")) {
      if (auto response = client.ReadResponse()) listing = response->body;
    }
    listingTime = Clock::now() - start;
    // Set last, and also when the request failed, so the loop below cannot wait forever for a
    // listing that never came.
    listed = true;
  });

  Clock::duration slowest{};
  int asked = 0;
  bool answered = true;
  while (!listed && answered) {
    const auto start = Clock::now();
    answered = ask();
    // The 2 ms pause below lies outside the measured time.
    slowest = std::max(slowest, Clock::now() - start);
    ++asked;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The join comes before any ASSERT can leave the test: destroying a std::thread that is still
  // joinable ends the process.
  lister.join();
  ASSERT_TRUE(answered);
  // One link for each photo proves that the whole page was listed; a failed request leaves the
  // text empty and the count at 0.
  EXPECT_EQ(Count(listing, "/thumbnail/"), static_cast<std::size_t>(kPhotos));
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::printf("4 KiB requests beside a first listing of %d photos (%.0f ms): %d asked, the slowest %.2f ms\n",
              kPhotos, ms(listingTime), asked, ms(slowest));
  EXPECT_GT(asked, 1) << "the listing ended before a small request could be asked beside it";
  EXPECT_LT(slowest, std::chrono::milliseconds(250));
}

}  // namespace
}  // namespace velto::test

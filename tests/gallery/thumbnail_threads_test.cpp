// First thumbnails of many sizes made on many threads at once, as a crowd of
// new listings, tiles and screen-sized photos does: every scaling step builds
// and frees its own compiled vector programs, which must never meet another
// thread's. A crash here ends the test program.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "gallery/media/DecodeService.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

// Sizes spread so that shrink on load, box and bicubic factors all vary,
// and with them the vector programs each scaling step builds.
std::vector<std::string> SavePhotos(const TempDir& dir, int count) {
  std::vector<std::string> paths;
  dir.MakeDir("photos");
  for (int i = 0; i < count; ++i) {
    const int width = 120 + (i * 397) % 900;
    const int height = 100 + (i * 613) % 700;
    TestImage image(width, height, {static_cast<double>(i * 37 % 256), 90, 200});
    image.Fill(0, 0, width / 3, height / 2, {20, 240, 30});
    const std::string path = dir.Path("photos/p" + std::to_string(i) + (i % 5 == 0 ? ".png" : ".jpg"));
    EXPECT_TRUE(image.Save(path)) << path;
    paths.push_back(path);
  }
  return paths;
}

std::vector<ThumbnailJob> JobsFor(const std::vector<std::string>& photos, const std::string& prefix) {
  std::vector<ThumbnailJob> jobs;
  for (std::size_t i = 0; i < photos.size(); ++i)
    jobs.push_back({photos[i], prefix + std::to_string(i) + ".jpg", ThumbnailOutcome::None});
  return jobs;
}

TEST(ThumbnailThreadsTest, ManyFirstThumbnailsOfManySizesAtOnceAllComeOut) {
  TempDir dir;
  const std::vector<std::string> photos = SavePhotos(dir, 60);
  std::vector<ThumbnailClass> classes = {kListingThumbnail};
  for (int box : kTileBoxes) classes.push_back(*TileClass(box));
  for (int side : {300, 700, 1100}) classes.push_back(*ScreenClass(side));

  constexpr int kRounds = 6;
  for (int round = 0; round < kRounds; ++round) {
    // Each class in a cache folder of its own, all at once: several makers
    // per class, so builds and frees of every size interleave.
    CDecodeService decode;
    std::vector<CThumbnailMaker> makers;
    for (std::size_t c = 0; c < classes.size(); ++c)
      makers.emplace_back(decode, dir.Path("cache" + std::to_string(round) + "_" + std::to_string(c)), classes[c]);
    std::vector<std::vector<ThumbnailJob>> pages(classes.size() * 2);
    std::vector<std::thread> listings;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      pages[p] = JobsFor(photos, "l" + std::to_string(p % 2) + "_");
      listings.emplace_back([&, p] { makers[p / 2].MakeAll(pages[p]); });
    }
    for (std::thread& listing : listings) listing.join();
    for (std::size_t p = 0; p < pages.size(); ++p) {
      for (std::size_t i = 0; i < photos.size(); ++i) {
        const ThumbnailOutcome outcome = pages[p][i].result;
        EXPECT_TRUE(outcome == ThumbnailOutcome::Ready || outcome == ThumbnailOutcome::PhotoItself)
            << "class " << classes[p / 2].box << " photo " << photos[i];
      }
    }
  }
}

}  // namespace
}  // namespace velto::test

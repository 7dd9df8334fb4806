// The words of the thumbnails made ahead: counts with thousands
// separators, the cache's size, and the cache file names that belong to a
// photo (and so may be taken out with it) against those that do not.

#include <gtest/gtest.h>

#include <string>

#include "gallery/PhotoThumbnailName.h"
#include "gallery/SizedPhotoClass.h"
#include "gallery/ThumbnailCache.h"
#include "gallery/WarmingProgress.h"

namespace velto {
namespace {

TEST(WarmingTexts, CountsAreGroupedByThousands) {
  const struct {
    std::uint64_t number;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {100000, "100,000"},
               {1234567, "1,234,567"}, {18446744073709551615u, "18,446,744,073,709,551,615"}};
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.number), c.text) << c.number;
}

TEST(WarmingTexts, TheStatusBarsLineHasItsFixedForm) {
  WarmingFigures figures;
  figures.running = true;
  figures.done = 1234;
  figures.total = 5000;
  EXPECT_EQ(WarmingText(figures), "Preparing thumbnails: 1,234 of 5,000");
  figures.cacheBytes = std::uint64_t{3} << 20;
  EXPECT_EQ(WarmingReportLine(figures), "Preparing thumbnails: 1,234 of 5,000, thumbnail cache 3.0 MB");
  figures.running = false;
  figures.done = 5000;
  figures.limitBytes = std::uint64_t{100} << 20;
  EXPECT_EQ(WarmingReportLine(figures), "Thumbnails ready: 5,000 of 5,000 photos, thumbnail cache 3.0 MB of 100.0 MB");
  figures.capped = true;
  figures.done = 4000;
  EXPECT_EQ(WarmingReportLine(figures),
            "Thumbnail cache full, nothing more is made ahead: 4,000 of 5,000 photos ready, thumbnail cache 3.0 MB "
            "of 100.0 MB");
}

TEST(WarmingTexts, CacheSizesInKilobytesAndMegabytes) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0 KB"},           {1, "1 KB"},        {1024, "1 KB"},           {1025, "2 KB"},
               {(1 << 20) - 1, "1024 KB"}, {1 << 20, "1.0 MB"}, {std::uint64_t{1536} << 10, "1.5 MB"},
               {std::uint64_t{20480} << 20, "20,480 MB"}};
  for (const auto& c : cases) EXPECT_EQ(CacheSizeText(c.bytes), c.text) << c.bytes;
}

TEST(ThumbnailCacheNames, EveryClassOfAPhotoSharesItsStemAndNothingElseHasOne) {
  DirectoryEntry photo{"IMG_0001.jpg"};
  photo.writeTime = TicksSince1601(1196691309, 0);  // 2007-12-03 14:15:09 UTC
  const std::string stem = ThumbnailStem(photo);
  EXPECT_EQ(stem.size(), 20u);
  EXPECT_EQ(stem.substr(0, 15), "20071203141509_");
  for (const std::string& name : {PhotoThumbnailName(photo), SizedPhotoName(photo, 240), SizedPhotoName(photo, 480),
                                  SizedPhotoName(photo, 4096), SizedPhotoName(photo, 240) + ".duration"})
    EXPECT_EQ(StemOfCacheName(name), stem) << name;
  const char* strangers[] = {"notes.txt", "20071203141509_12345_1.jpg.XyZ123.part",
                             "20071203141509_12345_w240.jpg.duration.tmp.77.1", "20071203141509_12345_2.jpg",
                             "2007120314150X_12345_1.jpg", "20071203141509-12345_1.jpg", "20071203141509_12345_w.jpg",
                             "20071203141509_12345_wide.jpg", ".20071203141509_12345_1.jpg"};
  for (const char* name : strangers) EXPECT_EQ(StemOfCacheName(name), "") << name;
  EXPECT_TRUE(IsUnfinishedCacheName("20071203141509_12345_1.jpg.XyZ123.part"));
  EXPECT_TRUE(IsUnfinishedCacheName("20071203141509_12345_w240.jpg.duration.tmp.77.1"));
  EXPECT_FALSE(IsUnfinishedCacheName("20071203141509_12345_1.jpg"));
}

}  // namespace
}  // namespace velto

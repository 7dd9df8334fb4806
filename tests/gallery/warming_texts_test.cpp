// The words of the thumbnails made ahead: counts with thousands
// separators, the cache's size, and the cache file names that belong to a
// photo (and so may be taken out with it) against those that do not.

#include <gtest/gtest.h>

#include <string>

#include "gallery/thumbnails/PhotoThumbnailName.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/thumbnails/ThumbnailCache.h"
#include "gallery/thumbnails/WarmingProgress.h"

namespace velto {
namespace {

TEST(WarmingTexts, CountsAreGroupedByThousands) {
  const struct {
    std::uint64_t number;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1234, "1,234"},
               {100000, "100,000"},
               {1234567, "1,234,567"},
               {18446744073709551615u, "18,446,744,073,709,551,615"}};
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
  } cases[] = {{0, "0 KB"},
               {1, "1 KB"},
               {1024, "1 KB"},
               {1025, "2 KB"},
               {(1 << 20) - 1, "1024 KB"},
               {1 << 20, "1.0 MB"},
               {std::uint64_t{1536} << 10, "1.5 MB"},
               {std::uint64_t{20480} << 20, "20,480 MB"}};
  for (const auto& c : cases) EXPECT_EQ(CacheSizeText(c.bytes), c.text) << c.bytes;
}

// What the sweep may take out of a thumbnail folder that holds a user's
// files too: the cache's finished names of today, those of the earlier
// sized forms, and temporaries of exactly the writers' form; nothing else.
TEST(ThumbnailCacheNames, OnlyTheCachesOwnNamesAreTheCaches) {
  DirectoryEntry photo{"IMG_0001.jpg"};
  photo.size = 4321;
  photo.writeTime = TicksSince1601(1196691309, 500);  // 2007-12-03 14:15:09 UTC
  const std::string path = "/albums/a/IMG_0001.jpg";
  const PhotoStems stems = StemsOf(path, photo);
  EXPECT_EQ(stems.listing.size(), 20u);
  EXPECT_EQ(stems.listing.substr(0, 15), "20071203141509_");
  EXPECT_EQ(stems.sized.size(), 32u);

  // Finished sized names lie in the sub-folder of their first two digits;
  // those of the flat layout before it are the cache's, to be moved there.
  enum Kind { Finished, Retired, Flat, Stranger };
  const std::string sized240 = SizedPhotoName(path, photo, 240);
  const std::string flat240 = sized240.substr(3);
  const std::string otherShard = stems.sized.starts_with("00") ? "11/" : "00/";
  const struct {
    std::string name;
    Kind kind;
    std::string stem;
    std::string sharded = "";
  } cases[] = {
      {flat240, Flat, "", sized240},
      {flat240 + ".duration", Flat, "", sized240 + ".duration"},
      {SizedPhotoName(path, photo, 4096).substr(3), Flat, "", SizedPhotoName(path, photo, 4096)},
      {otherShard + flat240, Stranger, ""},
      {sized240.substr(0, 1) + "/" + flat240, Stranger, ""},
      {sized240.substr(0, 3) + "x/" + flat240, Stranger, ""},
      {sized240.substr(0, 3) + PhotoThumbnailName(photo), Stranger, ""},
      {sized240.substr(0, 3) + "notes.txt", Stranger, ""},
      {PhotoThumbnailName(photo), Finished, stems.listing},
      {PhotoThumbnailName(photo) + ".duration", Finished, stems.listing},
      {sized240, Finished, stems.sized},
      {SizedPhotoName(path, photo, 480), Finished, stems.sized},
      {SizedPhotoName(path, photo, 4096), Finished, stems.sized},
      {sized240 + ".duration", Finished, stems.sized},
      {"20071203141509_12345_w240.jpg", Retired, ""},
      {"20071203141509_12345_w2304.jpg.duration", Retired, ""},
      {"notes.txt", Stranger, ""},
      {"x.jpg", Stranger, ""},
      {"holiday.part", Stranger, ""},
      {"notes.tmp.txt", Stranger, ""},
      {"20071203141509_12345_2.jpg", Stranger, ""},
      {"2007120314150X_12345_1.jpg", Stranger, ""},
      {"20071203141509-12345_1.jpg", Stranger, ""},
      {".20071203141509_12345_1.jpg", Stranger, ""},
      {"20071203141509_12345_w.jpg", Stranger, ""},
      {"20071203141509_12345_wide.jpg", Stranger, ""},
      {"20071203141509_12345_w0240.jpg", Stranger, ""},
      {stems.sized + "_1.jpg", Stranger, ""},
      {stems.sized.substr(1) + "_w240.jpg", Stranger, ""},
      {"ABCDEF" + stems.sized.substr(6) + "_w240.jpg", Stranger, ""},
      {stems.sized + "_w240.png", Stranger, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StemOfCacheName(c.name), c.stem) << c.name;
    EXPECT_EQ(IsRetiredCacheName(c.name), c.kind == Retired) << c.name;
    EXPECT_EQ(ShardedCacheName(c.name), c.sharded) << c.name;
    EXPECT_FALSE(IsUnfinishedCacheName(c.name)) << c.name;
    // A writer's temporary of it is the cache's exactly when it is.
    const std::string temporary = c.name + ".Ab12Cd.part";
    EXPECT_EQ(IsUnfinishedCacheName(temporary), c.kind != Stranger) << temporary;
    EXPECT_EQ(StemOfCacheName(temporary), "") << temporary;
  }
  // Near the writers' form is not it.
  const std::string finished = PhotoThumbnailName(photo);
  for (const std::string& near :
       {finished + ".Ab12C.part", finished + ".Ab12Cde.part", finished + ".Ab-2Cd.part", finished + "Ab12Cd.part",
        finished + ".Ab12Cd.part.x", finished + ".tmp.77.1", std::string(".Ab12Cd.part"), finished + ".Ab12Cd.PART"})
    EXPECT_FALSE(IsUnfinishedCacheName(near)) << near;
}

}  // namespace
}  // namespace velto

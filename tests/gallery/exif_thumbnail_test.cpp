// The small sizes of a progressive photo from the camera's own thumbnail in
// its EXIF block, made together or the listing's alone: used when it
// covers the box at the photo's shape, at the same pixel size and turn as
// from the photo; ignored otherwise. The thumbnail is blue where the photo
// is red, so each tile tells where it came from; both have a green strip
// down their left side, which tells the turn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/media/ExifThumbnail.h"
#include "gallery/media/ScaleToJpeg.h"
#include "tests/gallery/ExifThumbnails.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

// A 1200x900 photo, red with the green strip, saved with those options.
std::vector<unsigned char> CameraPhoto(const TempDir& dir, const std::string& save) {
  TestImage image(1200, 900, {255, 0, 0});
  image.Fill(0, 0, 120, 900, {0, 255, 0});
  if (!image.Save(dir.Path("photo.jpg") + save)) return {};
  return FileBytes(dir.Path("photo.jpg"));
}

struct Made {
  PixelSize size;
  bool fromThumbnail = false;
  bool stripWhereTurned = false;  // the green strip where the orientation puts the photo's left side
};

// Where a made picture came from, and whether it is turned as the photo.
Made Look(const std::string& path, int orientation) {
  const PixelSize size = ImageSize(path);
  // The photo's left side is on top when turned clockwise (6), on the left as stored.
  const bool turned = orientation == 6;
  const std::vector<double> strip = turned ? PixelAt(path, size.width / 2, 1) : PixelAt(path, 1, size.height / 2);
  const std::vector<double> body = PixelAt(path, size.width * 3 / 4, size.height * 3 / 4);
  EXPECT_TRUE(Blue(body) || Red(body)) << path;
  return {size, Blue(body), Green(strip)};
}

// The photo's tiles of 48, 240 and 480 px.
std::vector<Made> Tiles(const TempDir& dir, const std::string& name, const std::vector<unsigned char>& bytes,
                        int orientation) {
  const std::vector<BoxTarget> targets{
      {48, dir.Path(name + "_48.jpg")}, {240, dir.Path(name + "_240.jpg")}, {480, dir.Path(name + "_480.jpg")}};
  CDecodeBudget budget(std::size_t{512} << 20, 1);
  CBudgetShare share(budget, bytes.size() + kHeaderAllowance);
  std::size_t needed = 0;
  const std::optional<ScaleResult> result =
      ScaleJpegToBoxes(PhotoImage{bytes, PhotoFormat::Jpeg}, share, targets, needed);
  EXPECT_EQ(result, ScaleResult::Saved) << name;
  std::vector<Made> made;
  for (const BoxTarget& target : targets) made.push_back(Look(target.path, orientation));
  return made;
}

// The listing's single 48 px thumbnail of the photo, made by the one-box route.
Made Listing(const TempDir& dir, const std::string& name, const std::vector<unsigned char>& bytes, int orientation) {
  const std::string target = dir.Path(name + "_listing.jpg");
  CDecodeBudget budget(std::size_t{512} << 20, 1);
  CBudgetShare share(budget, bytes.size() + kHeaderAllowance);
  std::size_t needed = 0;
  EXPECT_EQ(ScaleToJpeg(PhotoImage{bytes, PhotoFormat::Jpeg}, share, target, 48, needed), ScaleResult::Saved) << name;
  return Look(target, orientation);
}

TEST(ExifThumbnail, FoundInTheFirstExifBlockAndNotWithoutOne) {
  TempDir dir;
  const std::vector<unsigned char> photo = Picture(dir, "p.jpg", 300, 200, {255, 0, 0});
  const std::vector<unsigned char> small = Picture(dir, "s.jpg", 60, 40, {0, 0, 255});
  EXPECT_FALSE(FindExifThumbnail(photo.data(), photo.size()));
  const std::vector<unsigned char> with = WithExifThumbnail(photo, 1, small);
  const auto span = FindExifThumbnail(with.data(), with.size());
  ASSERT_TRUE(span);
  EXPECT_EQ(std::vector<unsigned char>(with.begin() + span->offset, with.begin() + span->offset + span->length), small);
  // Cut inside the thumbnail: the block no longer holds what it names.
  const std::vector<unsigned char> cut(with.begin(), with.begin() + span->offset + span->length / 2);
  EXPECT_FALSE(FindExifThumbnail(cut.data(), cut.size()));
}

// A 1200x900 progressive photo, its thumbnail as in each row; the 480 px
// tile never comes from a thumbnail, the others only where it covers them.
TEST(ExifThumbnail, SmallTilesOfAProgressivePhotoComeFromAThumbnailThatCoversThem) {
  struct Case {
    const char* name;
    const char* save;  // the photo's saver options
    int thumbWidth, thumbHeight, orientation;
    bool from48, from240;
  } const cases[] = {
      {"covers both", "[strip,interlace]", 320, 240, 1, true, true},
      {"covers both, turned", "[strip,interlace]", 320, 240, 6, true, true},
      {"covers the 48 only", "[strip,interlace]", 160, 120, 1, true, false},
      {"another shape", "[strip,interlace]", 320, 200, 1, false, false},
      {"a baseline photo", "[strip]", 320, 240, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::vector<unsigned char> photo = CameraPhoto(dir, c.save);
    ASSERT_FALSE(photo.empty());
    const std::vector<unsigned char> thumbnail = Picture(dir, "thumb.jpg", c.thumbWidth, c.thumbHeight, {0, 0, 255});
    // The same photo whose thumbnail is no JPEG: every tile from its own pixels.
    std::vector<unsigned char> notJpeg = thumbnail;
    notJpeg[1] = 0;
    const std::vector<Made> full = Tiles(dir, "full", WithExifThumbnail(photo, c.orientation, notJpeg), c.orientation);
    const std::vector<Made> tried =
        Tiles(dir, "tried", WithExifThumbnail(photo, c.orientation, thumbnail), c.orientation);
    ASSERT_EQ(full.size(), 3u);
    ASSERT_EQ(tried.size(), 3u);
    const bool expected[] = {c.from48, c.from240, false};
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(full[i].fromThumbnail);
      EXPECT_EQ(tried[i].fromThumbnail, expected[i]);
      EXPECT_EQ(tried[i].size, full[i].size) << "the same pixel size either way";
      EXPECT_TRUE(full[i].stripWhereTurned);
      EXPECT_TRUE(tried[i].stripWhereTurned) << "the same turn either way";
    }
    if (c.orientation == 6) {
      EXPECT_EQ(full[1].size, (PixelSize{180, 240}));
    }
  }
}

// The listing's one thumbnail of a 1200x900 progressive photo comes from
// the camera's where that holds twice the 48 px box (the margin the
// photo's own decode gives it), at the photo's shape; it has the photo's
// pixel size and turn either way.
TEST(ExifThumbnail, TheListingsThumbnailOfAProgressivePhotoComesFromAThumbnailTwiceItsSize) {
  struct Case {
    const char* name;
    const char* save;
    int thumbWidth, thumbHeight, orientation;
    bool fromThumbnail;
    PixelSize size;
  } const cases[] = {
      {"twice the box", "[strip,interlace]", 160, 120, 1, true, {48, 36}},
      {"twice the box, turned", "[strip,interlace]", 160, 120, 6, true, {36, 48}},
      {"exactly twice", "[strip,interlace]", 96, 72, 1, true, {48, 36}},
      {"the box but not twice", "[strip,interlace]", 80, 60, 1, false, {48, 36}},
      {"another shape", "[strip,interlace]", 160, 100, 1, false, {48, 36}},
      {"a baseline photo", "[strip]", 160, 120, 1, false, {48, 36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::vector<unsigned char> photo = CameraPhoto(dir, c.save);
    ASSERT_FALSE(photo.empty());
    const std::vector<unsigned char> thumbnail = Picture(dir, "thumb.jpg", c.thumbWidth, c.thumbHeight, {0, 0, 255});
    const Made made = Listing(dir, "photo", WithExifThumbnail(photo, c.orientation, thumbnail), c.orientation);
    EXPECT_EQ(made.fromThumbnail, c.fromThumbnail);
    EXPECT_EQ(made.size, c.size);
    EXPECT_TRUE(made.stripWhereTurned);
  }
}

// A thumbnail whose header claims far more pixels than any camera's, at the
// photo's shape: progressive, it would be decoded whole outside the budget.
// The listing's thumbnail comes from the photo's own pixels instead.
TEST(ExifThumbnail, AThumbnailClaimingMoreThanTheBudgetHoldsIsLeftAlone) {
  TempDir dir;
  const std::vector<unsigned char> photo = CameraPhoto(dir, "[strip,interlace]");
  ASSERT_FALSE(photo.empty());
  TestImage small(160, 120, {0, 0, 255});
  ASSERT_TRUE(small.Save(dir.Path("thumb.jpg[strip,interlace]")));
  std::vector<unsigned char> thumbnail = FileBytes(dir.Path("thumb.jpg"));
  bool patched = false;
  for (std::size_t i = 0; i + 9 < thumbnail.size() && !patched; ++i) {
    if (thumbnail[i] != 0xFF || thumbnail[i + 1] != 0xC2) continue;
    const unsigned char sides[] = {12000 >> 8, 12000 & 0xFF, 16000 >> 8, 16000 & 0xFF};  // height, width
    std::copy(std::begin(sides), std::end(sides), thumbnail.begin() + static_cast<std::ptrdiff_t>(i + 5));
    patched = true;
  }
  ASSERT_TRUE(patched) << "no progressive frame header";
  const Made made = Listing(dir, "photo", WithExifThumbnail(photo, 1, thumbnail), 1);
  EXPECT_FALSE(made.fromThumbnail);
  EXPECT_EQ(made.size, (PixelSize{48, 36}));
}

}  // namespace
}  // namespace velto::test

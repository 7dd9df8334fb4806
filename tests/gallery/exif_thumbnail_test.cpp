// The small sizes of a progressive photo from the camera's own thumbnail in
// its EXIF block: used when it covers the box at the photo's shape, at the
// same pixel size and turn as from the photo; ignored otherwise. The
// thumbnail is blue where the photo is red, so each tile tells where it
// came from; both have a green strip down their left side, which tells
// the turn.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gallery/media/ExifThumbnail.h"
#include "gallery/media/ScaleToJpeg.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture of one colour with a green strip down its left tenth.
std::vector<unsigned char> Picture(const TempDir& dir, const std::string& name, int width, int height,
                                   const std::vector<double>& colour) {
  TestImage image(width, height, colour);
  image.Fill(0, 0, width / 10, height, {0, 255, 0});
  const std::string path = dir.Path(name);
  EXPECT_TRUE(image.Save(path + "[strip]")) << name;
  return FileBytes(path);
}

// An EXIF block of the orientation and, in its second directory, the
// thumbnail, written by hand in Intel order right after the photo's SOI.
std::vector<unsigned char> WithExifThumbnail(const std::vector<unsigned char>& photo, int orientation,
                                             const std::vector<unsigned char>& thumbnail) {
  std::vector<unsigned char> tiff;
  auto put = [&tiff](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) tiff.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  tiff.insert(tiff.end(), {'I', 'I'});
  put(42, 2);
  put(8, 4);
  put(1, 2);  // the first directory: the orientation
  put(0x0112, 2), put(3, 2), put(1, 4), put(static_cast<std::uint32_t>(orientation), 4);
  put(26, 4);
  put(2, 2);  // the second: where the thumbnail lies
  put(0x0201, 2), put(4, 2), put(1, 4), put(56, 4);
  put(0x0202, 2), put(4, 2), put(1, 4), put(static_cast<std::uint32_t>(thumbnail.size()), 4);
  put(0, 4);
  tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
  const std::size_t length = 2 + 6 + tiff.size();
  const unsigned char head[] = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<unsigned char>(length >> 8),
                                static_cast<unsigned char>(length & 0xFF), 'E', 'x', 'i', 'f', 0, 0};
  std::vector<unsigned char> bytes;
  bytes.reserve(sizeof head + tiff.size() + photo.size());
  bytes.insert(bytes.end(), std::begin(head), std::end(head));
  bytes.insert(bytes.end(), tiff.begin(), tiff.end());
  bytes.insert(bytes.end(), photo.begin() + 2, photo.end());
  return bytes;
}

bool Blue(const std::vector<double>& pixel) { return pixel.size() >= 3 && pixel[2] > 180 && pixel[0] < 80; }
bool Red(const std::vector<double>& pixel) { return pixel.size() >= 3 && pixel[0] > 180 && pixel[2] < 80; }
bool Green(const std::vector<double>& pixel) { return pixel.size() >= 3 && pixel[1] > 180 && pixel[0] < 80; }

struct Made {
  PixelSize size;
  bool fromThumbnail = false;
  bool stripWhereTurned = false;  // the green strip where the orientation puts the photo's left side
};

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
  for (const BoxTarget& target : targets) {
    const PixelSize size = ImageSize(target.path);
    // The photo's left side is on top when turned clockwise (6), on the left as stored.
    const bool turned = orientation == 6;
    const std::vector<double> strip = turned ? PixelAt(target.path, size.width / 2, 1) : PixelAt(target.path, 1, size.height / 2);
    const std::vector<double> body = PixelAt(target.path, size.width * 3 / 4, size.height * 3 / 4);
    EXPECT_TRUE(Blue(body) || Red(body)) << name << " " << target.box;
    made.push_back({size, Blue(body), Green(strip)});
  }
  return made;
}

TEST(ExifThumbnail, FoundInTheFirstExifBlockAndNotWithoutOne) {
  TempDir dir;
  const std::vector<unsigned char> photo = Picture(dir, "p.jpg", 300, 200, {255, 0, 0});
  const std::vector<unsigned char> small = Picture(dir, "s.jpg", 60, 40, {0, 0, 255});
  EXPECT_FALSE(FindExifThumbnail(photo.data(), photo.size()));
  const std::vector<unsigned char> with = WithExifThumbnail(photo, 1, small);
  const auto span = FindExifThumbnail(with.data(), with.size());
  ASSERT_TRUE(span);
  EXPECT_EQ(std::vector<unsigned char>(with.begin() + span->offset, with.begin() + span->offset + span->length),
            small);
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
    TestImage image(1200, 900, {255, 0, 0});
    image.Fill(0, 0, 120, 900, {0, 255, 0});
    ASSERT_TRUE(image.Save(dir.Path("photo.jpg") + c.save));
    const std::vector<unsigned char> photo = FileBytes(dir.Path("photo.jpg"));
    const std::vector<unsigned char> thumbnail = Picture(dir, "thumb.jpg", c.thumbWidth, c.thumbHeight, {0, 0, 255});
    // The same photo whose thumbnail is no JPEG: every tile from its own pixels.
    std::vector<unsigned char> notJpeg = thumbnail;
    notJpeg[1] = 0;
    const std::vector<Made> full = Tiles(dir, "full", WithExifThumbnail(photo, c.orientation, notJpeg), c.orientation);
    const std::vector<Made> tried = Tiles(dir, "tried", WithExifThumbnail(photo, c.orientation, thumbnail), c.orientation);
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

}  // namespace
}  // namespace velto::test

// The raw helper's answer as the server reads it: whole frames of each
// kind come through, and anything a crashed or misled helper could write
// (cut short, padded, pixels that do not make the rows, sides past the
// bound) is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/media/RawFrame.h"

namespace velto::test {
namespace {

// The kind is left at its default, which the first test expects to read back as Picture. The bytes
// are mere filler, since the parser does not look inside a preview.
RawAnswer Picture(bool jpeg, int width, int height, int orientation, std::size_t bytes) {
  RawAnswer answer;
  answer.picture.jpeg = jpeg;
  answer.picture.width = width;
  answer.picture.height = height;
  answer.picture.orientation = orientation;
  answer.picture.bytes.assign(bytes, 0x5a);
  return answer;
}

TEST(RawFrame, EachKindComesThroughWhole) {
  RawAnswer read;
  // A JPEG goes with sides of 0 and keeps its orientation; the pixels further down need real
  // sides, as 4 x 3 x 3 bytes must make the 36 given.
  ASSERT_TRUE(ParseRawFrame(RawFrame(Picture(true, 0, 0, 6, 1000)), 65535, read));
  EXPECT_EQ(read.kind, RawAnswer::Kind::Picture);
  EXPECT_TRUE(read.picture.jpeg);
  EXPECT_EQ(read.picture.orientation, 6);
  EXPECT_EQ(read.picture.bytes, std::vector<unsigned char>(1000, 0x5a));

  ASSERT_TRUE(ParseRawFrame(RawFrame(Picture(false, 4, 3, 1, 36)), 65535, read));
  EXPECT_FALSE(read.picture.jpeg);
  EXPECT_EQ(read.picture.width, 4);
  EXPECT_EQ(read.picture.height, 3);
  EXPECT_EQ(read.picture.bytes.size(), 36u);

  RawAnswer size;
  size.kind = RawAnswer::Kind::Size;
  size.width = 6000;
  size.height = 4000;
  ASSERT_TRUE(ParseRawFrame(RawFrame(size), 65535, read));
  EXPECT_EQ(read.kind, RawAnswer::Kind::Size);
  EXPECT_EQ(read.width, 6000);
  EXPECT_EQ(read.height, 4000);

  RawAnswer needs;
  needs.kind = RawAnswer::Kind::Needs;
  // Far above the 65535 passed as the bound, which limits the sides of a picture and not the bytes
  // needed.
  needs.neededBytes = 120000000;
  ASSERT_TRUE(ParseRawFrame(RawFrame(needs), 65535, read));
  EXPECT_EQ(read.kind, RawAnswer::Kind::Needs);
  EXPECT_EQ(read.neededBytes, 120000000u);
}

TEST(RawFrame, AnythingButOneWholeFrameIsRefused) {
  const std::string jpeg = RawFrame(Picture(true, 0, 0, 1, 10));
  const std::string rgb = RawFrame(Picture(false, 2, 2, 1, 12));
  const struct {
    const char* what;
    // Where it can, a frame is right in all but one point. 70000 x 1 x 3 is 210000, so the byte
    // count agrees and only the bound refuses it; the 11 pixel bytes match their head but not the
    // 12 that 2 x 2 needs; the hundred zeros before a 1 still mean 1, so only the length of the
    // head is wrong.
    std::string frame;
  } cases[] = {
      {"nothing", ""},
      {"no head line", std::string(200, 'x')},
      {"cut short", jpeg.substr(0, jpeg.size() - 1)},
      {"padded", jpeg + "x"},
      {"two frames", jpeg + jpeg},
      {"pixels short of the rows", "rgb 2 2 11\n" + std::string(11, 'p')},
      {"rows past the bound", "rgb 70000 1 210000\n" + std::string(210000, 'p')},
      {"no side", "size 0 48 0\n"},
      {"a size with bytes", "size 64 48 1\nx"},
      {"an empty preview", "jpeg 1 0 0\n"},
      {"an orientation EXIF has not", "jpeg 9 0 1\nx"},
      {"nothing needed", "needs 0 0 0\n"},
      {"a negative number", "rgb -2 2 12\n" + std::string(12, 'p')},
      {"a kind unknown", "png 1 1 3\nabc"},
      {"a number too long", "needs 1234567890123 0 0\n"},
      {"a word missing", "size 64 48\n"},
      {"a word more", "size 64 48 0 0\n"},
      {"two spaces", "size 64  48 0\n"},
      {"a head past its bound", "size " + std::string(100, '0') + "1 48 0\n"},
  };
  for (const auto& c : cases) {
    RawAnswer read;
    EXPECT_FALSE(ParseRawFrame(c.frame, 65535, read)) << c.what;
  }
  RawAnswer read;
  // The bound is inclusive: sides of 2 pass under a bound of 2, and the same frame fails under 1.
  EXPECT_TRUE(ParseRawFrame(rgb, 2, read));
  EXPECT_FALSE(ParseRawFrame(rgb, 1, read)) << "a side past the caller's bound";
}

}  // namespace
}  // namespace velto::test

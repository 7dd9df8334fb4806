// The photo formats told by their first bytes, and the page count of a TIFF
// walked through its chain of directories.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gallery/media/BmpDecoder.h"
#include "gallery/media/PhotoFormat.h"
#include "tests/gallery/TestImages.h"

namespace velto::test {
namespace {

TEST(PhotoFormatTest, SignatureNamesTheFormatWhateverTheName) {
  struct Case {
    std::string start;
    PhotoFormat format;
  };
  const std::string bmpHeader = BmpBytes(4, 4, 1, 2, 3).substr(0, 32);
  const std::vector<Case> cases = {
      {"\xFF\xD8\xFF\xE0", PhotoFormat::Jpeg},
      {"\xFF\xD8", PhotoFormat::Unknown},  // cut short
      {"\x89PNG\r\n\x1A\n", PhotoFormat::Png},
      {"GIF89a", PhotoFormat::Gif},
      {"GIF87a", PhotoFormat::Gif},
      {"GIF88a", PhotoFormat::Unknown},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), PhotoFormat::Webp},
      {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), PhotoFormat::Unknown},
      {std::string("II*\0", 4), PhotoFormat::Tiff},
      {std::string("MM\0*", 4), PhotoFormat::Tiff},
      {std::string("II+\0", 4), PhotoFormat::Tiff},  // BigTIFF
      {std::string("\0\0\0\x1C"
                   "ftypavif",
                   12),
       PhotoFormat::Heif},
      {std::string("\0\0\0\x18"
                   "ftypheic",
                   12),
       PhotoFormat::Heif},
      {std::string("\0\0\0\x18"
                   "ftypmp42",
                   12),
       PhotoFormat::Unknown},  // a video
      {"\xFF\x0A\x31\x07", PhotoFormat::Jxl},  // a bare JPEG XL codestream
      {std::string("\0\0\0\x0CJXL \r\n\x87\n", 12), PhotoFormat::Jxl},
      {std::string("\0\0\0\x0CJXL \r\n\x87", 11), PhotoFormat::Unknown},
      {bmpHeader, PhotoFormat::Bmp},
      {"BMP is not a bitmap", PhotoFormat::Unknown},
      {"<?xml version=\"1.0\"?><svg", PhotoFormat::Unknown},
      {"<svg xmlns=", PhotoFormat::Unknown},
      {"%PDF-1.4", PhotoFormat::Unknown},
      {"P6\n4 4\n255\n", PhotoFormat::Unknown},
      {"SIMPLE  =                    T", PhotoFormat::Unknown},    // FITS
      {std::string("\x08\xF2\xA6\xB6", 4), PhotoFormat::Unknown},  // the vips format
      {"#?RADIANCE", PhotoFormat::Unknown},
      {"", PhotoFormat::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(PhotoFormatOf(c.start), c.format) << c.start;
}

TEST(PhotoFormatTest, TiffPagesAreCountedUpToTheLimit) {
  EXPECT_EQ(TiffPageCount(ManyPageTiff(1, 4, 4), 256), 1);
  EXPECT_EQ(TiffPageCount(ManyPageTiff(3, 4, 4), 256), 3);
  EXPECT_EQ(TiffPageCount(ManyPageTiff(256, 4, 4), 256), 256);
  // Beyond the limit the walk stops at once.
  EXPECT_EQ(TiffPageCount(ManyPageTiff(100000, 4, 4), 256), 257);
}

TEST(PhotoFormatTest, BrokenOrLoopingTiffChainIsNoCount) {
  std::string tiff = ManyPageTiff(3, 4, 4);
  EXPECT_EQ(TiffPageCount(tiff.substr(0, tiff.size() - 10), 256), -1);
  // The last directory's next offset pointed back at the first.
  std::string looped = tiff;
  const std::uint32_t first = 8 + 16;
  for (int i = 0; i < 4; ++i) looped[looped.size() - 4 + i] = static_cast<char>((first >> (8 * i)) & 0xFF);
  EXPECT_EQ(TiffPageCount(looped, 256), -1);
  EXPECT_EQ(TiffPageCount("II*", 256), -1);
  std::string outside = tiff;
  outside[4] = '\x7F';
  outside[7] = '\x7F';
  EXPECT_EQ(TiffPageCount(outside, 256), -1);
}

// A 2 by 2 bitmap of 8 bits with a palette of three colours, stored
// bottom-up: the decoder gives the rows top first, as RGB.
TEST(BmpDecoderTest, PaletteAndPlainBitmapsDecodeTopRowFirst) {
  std::string bmp = BmpBytes(2, 2, 0, 0, 0);
  bmp.resize(54);
  bmp[10] = static_cast<char>(54 + 12);  // pixels after the palette
  bmp[28] = 8;                           // bits a pixel
  bmp[46] = 3;                           // colours used
  bmp += std::string(
      "\x00\x00\xFF\x00"
      "\x00\xFF\x00\x00"
      "\xFF\x00\x00\x00",
      12);  // red, green, blue (BGR0)
  bmp += std::string(
      "\x02\x02\x00\x00"
      "\x00\x01\x00\x00",
      8);  // bottom row blue blue, top row red green
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(DecodeBmp(bmp, rgb));
  EXPECT_EQ(rgb, (std::vector<unsigned char>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255}));

  ASSERT_TRUE(DecodeBmp(BmpBytes(3, 2, 10, 20, 30), rgb));
  EXPECT_EQ(rgb, (std::vector<unsigned char>(6 * 3, 0) = {10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30,
                                                          10, 20, 30}));
  BmpHeader header;
  ASSERT_TRUE(ReadBmpHeader(BmpBytes(3, 2, 10, 20, 30), header));
  EXPECT_EQ(header.width, 3);
  EXPECT_EQ(header.height, 2);
}

// One pixel of 16 or 32 bits under bit masks: each channel is scaled from
// its mask's width to 8 bits.
TEST(BmpDecoderTest, MaskedPixelsAreScaledToEightBits) {
  struct Case {
    int bits;
    std::uint32_t red, green, blue, pixel;
    std::vector<unsigned char> rgb;
  };
  const std::vector<Case> cases = {
      {16, 0xF800, 0x07E0, 0x001F, 0xF800, {255, 0, 0}},  // 5-6-5, red
      {16, 0xF800, 0x07E0, 0x001F, 0x07E0, {0, 255, 0}},  // 5-6-5, green
      {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00102030, {0x10, 0x20, 0x30}},
      {32, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF, {255, 0, 0}},  // a mask of the whole word
  };
  for (const Case& c : cases) {
    std::string bmp = BmpBytes(1, 1, 0, 0, 0).substr(0, 54);
    auto put = [&bmp](std::size_t at, std::uint32_t value) {
      for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(10, 66);
    bmp[28] = static_cast<char>(c.bits);
    put(30, 3);  // bit masks
    bmp.resize(70);
    put(54, c.red);
    put(58, c.green);
    put(62, c.blue);
    put(66, c.pixel);
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(DecodeBmp(bmp, rgb)) << c.bits;
    EXPECT_EQ(rgb, c.rgb) << c.bits << " bits, pixel " << c.pixel;
  }
}

TEST(BmpDecoderTest, CutShortOrUnknownBitmapIsRefused) {
  const std::string bmp = BmpBytes(30, 20, 1, 2, 3);
  std::vector<unsigned char> rgb;
  EXPECT_FALSE(DecodeBmp(bmp.substr(0, bmp.size() - 1), rgb));
  BmpHeader header;
  EXPECT_TRUE(ReadBmpHeader(bmp.substr(0, 60), header));  // the header alone is whole
  std::string packed = bmp;
  packed[30] = 1;  // run-length packed
  EXPECT_FALSE(ReadBmpHeader(packed, header));
  std::string wide = bmp;
  wide[21] = 0x7F;  // a width of two thousand million
  EXPECT_FALSE(ReadBmpHeader(wide, header));
  EXPECT_FALSE(ReadBmpHeader("BM", header));
}

}  // namespace
}  // namespace velto::test

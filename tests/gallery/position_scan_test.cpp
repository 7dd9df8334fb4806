// The position scan on small hand-made files: the boxes and chunks it
// must find, and damaged structures it must neither trust nor read past.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/media/position/BytePatch.h"
#include "gallery/media/position/PositionScan.h"

namespace velto {
namespace {

// Puts the highest byte first. The braces build the string from single characters, so zero bytes
// stay in it: Be32(12) is 00 00 00 0C.
std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The size counts the box's own eight header bytes too, so the payload "3gp4" gives 12. The type
// must be four characters or the size is off.
std::string Box(const std::string& type, const std::string& payload) {
  return Be32(static_cast<std::uint32_t>(8 + payload.size())) + type + payload;
}

std::string Patched(const std::string& file) {
  std::string out = file;
  ApplyPatches(FindPositionPatches(CScanBytes(file)), 0, out.data(), out.size());
  return out;
}

// loci: version, language, name, role, three fixed-point numbers, body, notes.
std::string Loci() {
  // The lengths 12 and 7 are spelled out because the text holds zero bytes, where a plain literal
  // would end. The numbers are 16.16 fixed point, longitude first: 0x007a0000 is 122.0, 0x00250000
  // is 37.0.
  return Box("loci", std::string("\0\0\0\0\x15\xc7Home\0\0", 12) + Be32(0x007a0000) + Be32(0x00250000) +
                         Be32(0) + std::string("Earth\0\0", 7));
}

TEST(PositionScanTest, ThreeGppLocationBecomesAFreeBoxOfZeros) {
  const std::string movie = Box("ftyp", "3gp4") + Box("moov", Box("udta", Loci()) + Box("trak", Box("udta", Loci())));
  const std::string out = Patched(movie);
  ASSERT_EQ(out.size(), movie.size());
  EXPECT_EQ(out.find("loci"), std::string::npos);
  EXPECT_EQ(out.find("Home"), std::string::npos);
  std::size_t frees = 0;
  for (std::size_t at = out.find("free"); at != std::string::npos; at = out.find("free", at + 1)) ++frees;
  EXPECT_EQ(frees, 2u) << "the movie's and the track's";
  // Twelve bytes of ftyp and the eight-byte headers of moov and udta make 28, so the first loci
  // starts right after them.
  EXPECT_EQ(out.substr(0, 28), movie.substr(0, 28)) << "the boxes around keep their bytes";
}

TEST(PositionScanTest, TextLocationLosesItsDigitsOnly) {
  // 0x0012 is the length of the text, 18 characters. Blanking digits to spaces while sign, point
  // and slash stay keeps that length true.
  const std::string xyz = Box("\xa9xyz", std::string("\0\x12\x15\xc7", 4) + "+37.3349-122.0090/");
  const std::string movie = Box("ftyp", "qt  ") + Box("mdat", std::string(64, '7')) + Box("moov", Box("udta", xyz));
  const std::string out = Patched(movie);
  EXPECT_NE(out.find("+  .    -   .    /"), std::string::npos);
  // The 80 bytes are ftyp (12), the mdat header (8) and 60 of its 64 sevens, digits that a search
  // blind to the boxes could blank.
  EXPECT_EQ(out.substr(0, 80), movie.substr(0, 80)) << "media data is never touched";
}

// Structures that claim more than the file holds, or point into
// themselves: nothing is patched, and nothing is read past the end.
TEST(PositionScanTest, DamagedStructuresGiveNoPatches) {
  // The literal is split before "Exif" because E is a hex digit and would otherwise be read as
  // part of \x30.
  const std::string exifHead = std::string("\xff\xd8\xff\xe1\x00\x30" "Exif\0\0", 12);
  struct Damaged {
    const char* what;
    // The three box cases keep a whole loci behind the bad size, so an empty result means the scan
    // stopped there, not that it had nothing to find. A size of 1 says that a 64-bit size follows
    // the type.
    std::string file;
  } cases[] = {
      {"a box longer than the file", Box("ftyp", "isom") + Be32(0x7fffffff) + "moov" + Box("udta", Loci())},
      {"a 64-bit size past the end", Box("ftyp", "isom") + Be32(1) + "moov" + Be32(0x10) + Be32(0) + Box("udta", Loci())},
      {"a box shorter than its header", Box("ftyp", "isom") + Be32(4) + "moov" + Box("udta", Loci())},
      {"a GPS directory past the block",
       exifHead + std::string("II*\0\x08\0\0\0\x01\0\x25\x88\x04\0\x01\0\0\0\xff\xff\0\0\0\0\0\0", 26) +
           std::string(10, '\0')},
      {"a GPS directory that is the first one",
       exifHead + std::string("II*\0\x08\0\0\0\x01\0\x25\x88\x04\0\x01\0\0\0\x08\0\0\0\0\0\0\0", 26) +
           std::string(10, '\0')},
      {"a segment longer than the file", std::string("\xff\xd8\xff\xe1\xff\xff" "Exif\0\0II*\0", 16)},
      {"a PNG chunk longer than the file", std::string("\x89PNG\r\n\x1a\n", 8) + Be32(0x7ffffff0) + "eXIf"},
      {"a WebP chunk longer than the file", std::string("RIFF\0\0\0\0WEBPEXIF\xff\xff\xff\x7f", 20)},
      {"an empty file", ""},
  };
  for (const Damaged& c : cases) EXPECT_TRUE(FindPositionPatches(CScanBytes(c.file)).empty()) << c.what;
}

TEST(PositionScanTest, XmpValuesBecomeSpacesInBothForms) {
  const std::string xmp = "<rdf:Description exif:GPSLatitude = '37,20.1N' exif:GPSAltitudeRef=\"0\" "
                          "tiff:Model=\"Cam\"><exif:GPSLongitude>122,0.05W</exif:GPSLongitude>";
  // The segment length counts its own two bytes and the 29 of the namespace with its closing zero,
  // hence 31 more than the XMP text.
  const std::string jpeg = std::string("\xff\xd8\xff\xe1", 4) +
                           std::string{static_cast<char>((xmp.size() + 31) >> 8),
                                       static_cast<char>((xmp.size() + 31) & 0xff)} +
                           std::string("http://ns.adobe.com/xap/1.0/\0", 29) + xmp + "\xff\xda";
  const std::string out = Patched(jpeg);
  ASSERT_EQ(out.size(), jpeg.size());
  // Here the whole value goes, comma, point and hemisphere letter included: eight characters
  // become eight spaces, and the quotes stay.
  EXPECT_NE(out.find("exif:GPSLatitude = '        '"), std::string::npos) << out;
  EXPECT_NE(out.find("exif:GPSAltitudeRef=\" \""), std::string::npos);
  EXPECT_NE(out.find("<exif:GPSLongitude>         </exif:GPSLongitude>"), std::string::npos);
  EXPECT_NE(out.find("tiff:Model=\"Cam\""), std::string::npos);
}

// A body read in pieces of any size meets the same patched bytes.
TEST(PositionScanTest, PatchesApplyAlikeAcrossAnyPieces) {
  const BytePatches patches = {{3, "abc"}, {10, "XY"}, {15, "Z"}};
  std::string whole(20, '.');
  ApplyPatches(patches, 0, whole.data(), whole.size());
  EXPECT_EQ(whole, "...abc....XY...Z....");
  // Pieces of 2 and 4 cut "abc" after its first letter, as offset 3 ends a piece; pieces of 7 hold
  // it whole and leave a last piece of 6.
  for (std::size_t piece : {1u, 2u, 4u, 7u}) {
    std::string pieced;
    for (std::size_t at = 0; at < 20; at += piece) {
      std::string part(std::min<std::size_t>(piece, 20 - at), '.');
      ApplyPatches(patches, static_cast<std::int64_t>(at), part.data(), part.size());
      pieced += part;
    }
    EXPECT_EQ(pieced, whole) << piece;
  }
}

}  // namespace
}  // namespace velto

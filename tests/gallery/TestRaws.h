/*
 * Builds a little-endian TIFF file as a byte string, and can patch one field of it afterwards.
 * DngBytes measures its directories with placeholder offsets, works out where each part will lie,
 * then builds them again with the real offsets and appends samples and preview in that same order.
 * WithPreviewCompression goes the other way, following the stored offsets from the header through
 * the raw directory to the preview's. Nothing here touches the disk; the caller gets the bytes.
 */
#pragma once
// Camera raw files for the thumbnail tests: the smallest DNG that LibRaw
// reads, written by hand, with a JPEG preview in a sub-directory or
// without one.
//
//   std::string dng = DngBytes(64, 48, TestJpeg(320, 240));
//   std::string bare = DngBytes(400, 300, "");   // no preview: developed

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace velto::test {

// The build's raw helper, velto-raw in VELTO_PROGRAM_DIR.
inline std::string RawHelperPath() {
  const char* dir = std::getenv("VELTO_PROGRAM_DIR");
  // Unset gives "./velto-raw", relative to the working directory; set but empty gives
  // "/velto-raw".
  return std::string(dir ? dir : ".") + "/velto-raw";
}

class CTiffWriter {
 public:
  // count is in units of type, not bytes: the matrix has count 9 and 72 bytes. Directory checks
  // neither that the two agree nor that tags ascend, as TIFF wants, so callers must see to both.
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::string value;  // the bytes; inline when four or fewer
  };
  static std::string Short(std::uint16_t value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
  static std::string Long(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
  }
  // One directory at offset at, its outside values right behind it; the
  // next directory's offset is 0.
  static std::string Directory(std::uint32_t at, const std::vector<Entry>& entries) {
    std::string directory = Short(static_cast<std::uint16_t>(entries.size()));
    std::string outside;
    const std::uint32_t outsideAt = at + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    for (const Entry& entry : entries) {
      directory += Short(entry.tag) + Short(entry.type) + Long(entry.count);
      if (entry.value.size() <= 4) {
        // Padded behind the value so that each entry stays 12 bytes: Short(1) is stored as 01 00
        // 00 00.
        directory += entry.value + std::string(4 - entry.value.size(), '\0');
      } else {
        directory += Long(outsideAt + static_cast<std::uint32_t>(outside.size()));
        outside += entry.value;
        // Keeps the next outside value at an even offset, as TIFF requires, provided the directory
        // itself starts at one.
        if (outside.size() % 2) outside.push_back('\0');
      }
    }
    return directory + Long(0) + outside;
  }
  // Measured by building at offset 0; the length is right for any position, since an offset takes
  // four bytes whatever its value.
  static std::uint32_t Size(const std::vector<Entry>& entries) {
    return static_cast<std::uint32_t>(Directory(0, entries).size());
  }
};

inline std::string DngBytes(int width, int height, const std::string& previewJpeg, int previewWidth = 0,
                            int previewHeight = 0, std::uint16_t orientation = 1) {
  using W = CTiffWriter;
  constexpr std::uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kSrational = 10;
  // An identity colour matrix, in tenths.
  std::string matrix;
  for (int i = 0; i < 9; ++i) matrix += W::Long(i % 4 == 0 ? 10 : 0) + W::Long(10);
  std::string samples;
  for (int y = 0; y < height; ++y) {
    // Sites where x + y is odd, those the 0 1 1 2 pattern below marks 1, get 3000 and the others
    // 1500.
    for (int x = 0; x < width; ++x) samples += W::Short(static_cast<std::uint16_t>(((x + y) % 2 ? 3000 : 1500)));
  }
  auto raw = [&](std::uint32_t stripAt, std::uint32_t subAt) {
    std::vector<W::Entry> entries = {
        {254, kLong, 1, W::Long(0)},
        {256, kLong, 1, W::Long(static_cast<std::uint32_t>(width))},
        {257, kLong, 1, W::Long(static_cast<std::uint32_t>(height))},
        {258, kShort, 1, W::Short(16)},
        {259, kShort, 1, W::Short(1)},
        {262, kShort, 1, W::Short(32803)},
        {271, kAscii, 6, std::string("Velto", 6)},
        {272, kAscii, 6, std::string("Maker", 6)},
        {273, kLong, 1, W::Long(stripAt)},
        {274, kShort, 1, W::Short(orientation)},
        {277, kShort, 1, W::Short(1)},
        {278, kLong, 1, W::Long(static_cast<std::uint32_t>(height))},
        {279, kLong, 1, W::Long(static_cast<std::uint32_t>(samples.size()))},
    };
    // Added here, between 279 and 33421, to keep the tags ascending.
    if (subAt) entries.push_back({330, kLong, 1, W::Long(subAt)});
    const std::vector<W::Entry> more = {
        {33421, kShort, 2, W::Short(2) + W::Short(2)},
        {33422, kByte, 4, std::string("\0\1\1\2", 4)},
        {50706, kByte, 4, std::string("\1\4\0\0", 4)},
        {50708, kAscii, 12, std::string("Velto Maker", 12)},
        {50721, kSrational, 9, matrix},
    };
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
  };
  auto preview = [&](std::uint32_t jpegAt) {
    return std::vector<W::Entry>{
        {254, kLong, 1, W::Long(1)},
        {256, kLong, 1, W::Long(static_cast<std::uint32_t>(previewWidth))},
        {257, kLong, 1, W::Long(static_cast<std::uint32_t>(previewHeight))},
        {258, kShort, 3, W::Short(8) + W::Short(8) + W::Short(8)},
        {259, kShort, 1, W::Short(7)},
        {262, kShort, 1, W::Short(6)},
        {273, kLong, 1, W::Long(jpegAt)},
        {277, kShort, 1, W::Short(3)},
        {278, kLong, 1, W::Long(static_cast<std::uint32_t>(previewHeight))},
        {279, kLong, 1, W::Long(static_cast<std::uint32_t>(previewJpeg.size()))},
    };
  };
  // Header, raw directory, preview directory, samples, preview JPEG.
  const bool withPreview = !previewJpeg.empty();
  const std::uint32_t rawAt = 8;
  // The offsets are placeholders, but whether subAt is zero matters, as it decides the entry
  // count: 18 entries take 318 bytes, 19 take 330.
  const std::uint32_t rawSize = W::Size(raw(0, withPreview ? 1 : 0));
  const std::uint32_t previewAt = rawAt + rawSize;
  const std::uint32_t previewSize = withPreview ? W::Size(preview(0)) : 0;
  const std::uint32_t stripAt = previewAt + previewSize;
  // With a preview and 64x48 samples: previewAt is 8 + 330 = 338, stripAt 338 + 132 = 470, jpegAt
  // 470 + 6144 = 6614.
  const std::uint32_t jpegAt = stripAt + static_cast<std::uint32_t>(samples.size());
  std::string dng = std::string("II*\0", 4) + W::Long(rawAt);
  dng += W::Directory(rawAt, raw(stripAt, withPreview ? previewAt : 0));
  if (withPreview) dng += W::Directory(previewAt, preview(jpegAt));
  dng += samples;
  dng += previewJpeg;
  return dng;
}

// The DNG with its preview's Compression (259) set to compression: 0 is
// none TIFF knows, and a JPEG's bytes are then read as pixels.
inline std::string WithPreviewCompression(std::string dng, std::uint16_t compression) {
  auto u16 = [&](std::size_t at) {
    // Through unsigned char, since a plain char may be signed and a byte such as 0x80 would then
    // set the high bits too.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(dng[at]) | static_cast<unsigned char>(dng[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16); };
  // The entry of tag in the directory at, or 0.
  auto entry = [&](std::size_t at, std::uint16_t tag) -> std::size_t {
    for (std::size_t i = 0, count = u16(at); i < count; ++i) {
      if (u16(at + 2 + 12 * i) == tag) return at + 2 + 12 * i;
    }
    // 0 can mean "not found" because the header lies there, never an entry.
    return 0;
  };
  const std::size_t sub = entry(u32(4), 330);
  // A DNG made without a preview has no entry 330 and comes back unchanged.
  if (!sub) return dng;
  const std::size_t field = entry(u32(sub + 8), 259);
  // An entry's value starts at its byte 8, after tag, type and count. Two bytes replace two, so
  // every stored offset still holds.
  if (field) dng.replace(field + 8, 2, CTiffWriter::Short(compression));
  return dng;
}

}  // namespace velto::test

/*
 * Walks a JPEG's marker segments up to the first scan, looking for the one that holds EXIF, then
 * follows the TIFF directories inside it to the embedded thumbnail. FindExifThumbnail does the
 * walk and hands the block to FromTiff, whose offsets count from the TIFF header and are moved to
 * the photo's start at the end. No picture data is copied: the result is a span into the caller's
 * bytes.
 */
#include "gallery/media/ExifThumbnail.h"

#include <cstdint>
#include <cstring>

namespace velto {

namespace {

// A TIFF structure: its bytes and their order.
struct Tiff {
  const unsigned char* data;
  std::size_t size;
  bool bigEndian;

  // Compares by subtraction, so a huge offset or count from the file cannot wrap a sum past size.
  // U16 and U32 check nothing themselves, so this must be asked before them.
  bool Has(std::size_t at, std::size_t count) const { return at <= size && count <= size - at; }
  std::uint16_t U16(std::size_t at) const {
    return bigEndian ? static_cast<std::uint16_t>(data[at] << 8 | data[at + 1])
                     : static_cast<std::uint16_t>(data[at + 1] << 8 | data[at]);
  }
  std::uint32_t U32(std::size_t at) const {
    return bigEndian ? std::uint32_t{U16(at)} << 16 | U16(at + 2) : std::uint32_t{U16(at + 2)} << 16 | U16(at);
  }
};

constexpr std::uint16_t kThumbnailOffset = 0x0201;
constexpr std::uint16_t kThumbnailLength = 0x0202;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

std::optional<ExifThumbnailSpan> FromTiff(const Tiff& tiff) {
  if (!tiff.Has(0, 8) || tiff.U16(2) != 42) return std::nullopt;
  const std::uint32_t first = tiff.U32(4);
  if (!tiff.Has(first, 2)) return std::nullopt;
  const std::size_t entries = tiff.U16(first);
  // A directory is a two-byte count, twelve bytes an entry, then the next directory's offset:
  // first = 8 with 10 entries gives 8 + 2 + 120 = 130.
  const std::size_t nextAt = first + 2 + entries * 12;
  if (!tiff.Has(nextAt, 4)) return std::nullopt;
  const std::uint32_t second = tiff.U32(nextAt);
  if (second == 0 || !tiff.Has(second, 2)) return std::nullopt;
  const std::size_t count = tiff.U16(second);
  if (!tiff.Has(second + 2, count * 12)) return std::nullopt;
  std::optional<std::uint32_t> offset, length;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = second + 2 + i * 12;
    const std::uint16_t tag = tiff.U16(entry);
    const std::uint16_t type = tiff.U16(entry + 2);
    if (tiff.U32(entry + 4) != 1 || (type != kShort && type != kLong)) continue;
    // A short fills the first two bytes of the four-byte field: big-endian 00 A0 00 00 is 160, but
    // would read as 10485760 if taken for a long.
    const std::uint32_t value = type == kShort ? tiff.U16(entry + 8) : tiff.U32(entry + 8);
    if (tag == kThumbnailOffset) offset = value;
    if (tag == kThumbnailLength) length = value;
  }
  // The minimum length also guarantees that the two signature bytes read next lie inside the
  // block.
  if (!offset || !length || *length < 4 || !tiff.Has(*offset, *length)) return std::nullopt;
  if (tiff.data[*offset] != 0xFF || tiff.data[*offset + 1] != 0xD8) return std::nullopt;
  return ExifThumbnailSpan{*offset, *length};
}

}  // namespace

std::optional<ExifThumbnailSpan> FindExifThumbnail(const unsigned char* bytes, std::size_t size) {
  if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  // The markers before the first scan; the EXIF block is among them.
  while (at + 4 <= size && bytes[at] == 0xFF) {
    const unsigned char marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;
    const std::size_t length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    // The length counts its own two bytes but not the marker's.
    if (length < 2 || length > size - at - 2) break;
    const unsigned char* body = bytes + at + 4;
    const std::size_t bodySize = length - 2;
    if (marker == 0xE1 && bodySize > 14 && std::memcmp(body, "Exif\0\0", 6) == 0) {
      const Tiff tiff{body + 6, bodySize - 6, body[6] == 'M' && body[7] == 'M'};
      if (!(body[6] == 'I' && body[7] == 'I') && !tiff.bigEndian) return std::nullopt;
      std::optional<ExifThumbnailSpan> span = FromTiff(tiff);
      if (span) span->offset += static_cast<std::size_t>(body + 6 - bytes);
      return span;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace velto

/*
 * Walks a TIFF structure from its 8-byte header to the first directory, then either locates one
 * tag's value there or follows the GPS pointer and turns that directory and its values into zero
 * patches. ReadHead settles the byte order that the later reads need, and ReadDirectory bounds the
 * entries both public functions loop over. Offsets inside the structure count from base; those
 * handed back have base added.
 */
#include "gallery/media/position/ExifPosition.h"

#include <string>

namespace velto {

namespace {

constexpr std::uint16_t kGpsDirectoryTag = 0x8825;
constexpr std::size_t kEntrySize = 12;
// A GPS directory has about 30 possible tags; more is not a real one.
constexpr std::uint16_t kMaxGpsEntries = 256;
// The first directory of a real file has a few dozen entries.
constexpr std::uint16_t kMaxFirstEntries = 1024;

struct TiffHead {
  bool bigEndian = false;
  std::uint32_t firstDirectory = 0;
};

std::optional<TiffHead> ReadHead(const CScanBytes& bytes, std::int64_t base, std::int64_t length) {
  std::string head;
  if (length < 8 || !bytes.Read(base, 8, head)) return std::nullopt;
  TiffHead tiff;
  if (head.starts_with("MM")) {
    tiff.bigEndian = true;
  } else if (!head.starts_with("II")) {
    return std::nullopt;
  }
  // 42 is TIFF's fixed mark, read in the byte order just found.
  if (Get16(head, 2, tiff.bigEndian) != 42) return std::nullopt;
  tiff.firstDirectory = Get32(head, 4, tiff.bigEndian);
  return tiff;
}

// A directory's entry count and entries, cut to the entries that lie
// inside the structure.
bool ReadDirectory(const CScanBytes& bytes, std::int64_t base, std::int64_t length, std::uint32_t at,
                   std::uint16_t maxEntries, bool bigEndian, std::string& entries, std::uint16_t& count) {
  std::string countBytes;
  // The 64-bit 2 keeps an offset near 4 GB from wrapping round and passing the length check.
  // Offsets below 8 would point into the header.
  if (at < 8 || at + std::int64_t{2} > length || !bytes.Read(base + at, 2, countBytes)) return false;
  count = Get16(countBytes, 0, bigEndian);
  if (count > maxEntries) return false;
  // With length 100 and a directory at 60, 38 bytes are left after the count, room for 3 entries:
  // a count of 5 is cut to 3.
  const std::int64_t room = (length - at - 2) / static_cast<std::int64_t>(kEntrySize);
  if (count > room) count = static_cast<std::uint16_t>(room);
  return bytes.Read(base + at + 2, count * kEntrySize, entries);
}

// Bytes one value of a TIFF type takes. An unknown type gives 0, which makes the whole value's
// size 0, so no offset is followed for it.
std::int64_t TypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

BytePatch Zeros(std::int64_t offset, std::int64_t count) {
  return {offset, std::string(static_cast<std::size_t>(count), '\0')};
}

}  // namespace

std::optional<ByteSpan> FirstDirectoryValue(const CScanBytes& bytes, std::int64_t base, std::int64_t length,
                                            std::uint16_t tag) {
  const std::optional<TiffHead> tiff = ReadHead(bytes, base, length);
  if (!tiff) return std::nullopt;
  std::string entries;
  std::uint16_t count = 0;
  if (!ReadDirectory(bytes, base, length, tiff->firstDirectory, kMaxFirstEntries, tiff->bigEndian, entries, count))
    return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = i * kEntrySize;
    if (Get16(entries, at, tiff->bigEndian) != tag) continue;
    const std::int64_t size = TypeSize(Get16(entries, at + 2, tiff->bigEndian)) * Get32(entries, at + 4, tiff->bigEndian);
    // Up to 4 bytes sit in the entry itself, at its byte 8; a longer value has its offset stored
    // there instead.
    if (size <= 4) {
      return ByteSpan{base + tiff->firstDirectory + 2 + static_cast<std::int64_t>(at) + 8, size};
    }
    const std::int64_t offset = Get32(entries, at + 8, tiff->bigEndian);
    if (offset < 8 || size > length - offset) return std::nullopt;
    return ByteSpan{base + offset, size};
  }
  return std::nullopt;
}

// Empty when the header, the first directory or the GPS directory cannot be read; otherwise at
// least the GPS directory's count and entries are zeroed.
BytePatches ExifPositionPatches(const CScanBytes& bytes, std::int64_t base, std::int64_t length) {
  BytePatches patches;
  // A length that runs past the data is cut to what is left after base, and the range checks below
  // hold values to it.
  if (base < 0 || length > bytes.Size() - base) length = bytes.Size() - base;
  const std::optional<TiffHead> tiff = ReadHead(bytes, base, length);
  if (!tiff) return patches;
  const bool big = tiff->bigEndian;
  std::string first;
  std::uint16_t firstCount = 0;
  if (!ReadDirectory(bytes, base, length, tiff->firstDirectory, kMaxFirstEntries, big, first, firstCount))
    return patches;
  std::optional<std::uint32_t> gps;
  for (std::size_t i = 0; i < firstCount && !gps; ++i) {
    const std::size_t at = i * kEntrySize;
    const std::uint16_t type = Get16(first, at + 2, big);
    // Types 4 and 13 hold a 4-byte whole number in the entry, which serves as the pointer; the
    // first match ends the loop.
    if (Get16(first, at, big) == kGpsDirectoryTag && (type == 4 || type == 13)) gps = Get32(first, at + 8, big);
  }
  std::string entries;
  std::uint16_t count = 0;
  // A pointer back to the first directory is refused, for blanking that one would erase the
  // photo's other tags.
  if (!gps || *gps == tiff->firstDirectory || !ReadDirectory(bytes, base, length, *gps, kMaxGpsEntries, big, entries, count))
    return patches;
  // The values first, while the entries that locate them are still read.
  const std::int64_t directoryEnd = *gps + 2 + static_cast<std::int64_t>(count * kEntrySize);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = i * kEntrySize;
    const std::int64_t size = TypeSize(Get16(entries, at + 2, big)) * Get32(entries, at + 4, big);
    // These lie in the entry itself and are zeroed with the directory below.
    if (size <= 4) continue;
    const std::int64_t offset = Get32(entries, at + 8, big);
    // A value that would overlap a header or the first directory is not
    // the GPS directory's to blank.
    const std::int64_t firstEnd = tiff->firstDirectory + 2 + static_cast<std::int64_t>(firstCount * kEntrySize) + 4;
    if (offset < 8 || size > length - offset) continue;
    if (offset < firstEnd && offset + size > tiff->firstDirectory) continue;
    if (offset < directoryEnd && offset + size > *gps) continue;
    patches.push_back(Zeros(base + offset, size));
  }
  // 2 bytes of count plus 12 an entry: 5 entries give 62 zero bytes.
  patches.push_back(Zeros(base + *gps, 2 + static_cast<std::int64_t>(count * kEntrySize)));
  // Values may lie in another order than their entries or overlap each other, so the list has to
  // be sorted and joined.
  NormalisePatches(patches);
  return patches;
}

}  // namespace velto

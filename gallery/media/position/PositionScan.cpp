/*
 * Picks a walker by the file's first bytes and gathers patches, each an offset in the file with
 * the bytes to write there. The JPEG, PNG and WebP walkers step from block to block by the stored
 * lengths, handing EXIF blocks to ExifPositionPatches and text to AddXmpPatches. A block scanned
 * from a copy in memory yields offsets in that copy, so a walker must shift them unless the copy
 * starts at byte 0. The gathered patches pass through NormalisePatches and DropUnchanged before
 * they are returned.
 */
#include "gallery/media/position/PositionScan.h"

#include <zlib.h>

#include <string>
#include <string_view>

#include "gallery/media/position/ExifPosition.h"
#include "gallery/media/PhotoFormat.h"
#include "gallery/media/position/XmpPosition.h"

namespace velto {

namespace {

// The length is given because a plain literal would end at its first zero byte, after four
// characters.
constexpr std::string_view kExifHeader("Exif\0\0", 6);
// Bounds the walk through a file of tiny chunks, where each step costs a read.
constexpr int kMaxChunks = 65536;
constexpr std::uint16_t kXmpTag = 700;

void AddExif(const CScanBytes& file, std::int64_t at, std::int64_t length, BytePatches& patches) {
  BytePatches exif = ExifPositionPatches(file, at, length);
  patches.insert(patches.end(), exif.begin(), exif.end());
}

// An EXIF block that may begin with "Exif\0\0" before its TIFF header.
void AddExifBlock(const CScanBytes& file, std::int64_t at, std::int64_t length, BytePatches& patches) {
  std::string start;
  if (length >= 6 && file.Read(at, 6, start) && start == kExifHeader) {
    at += 6;
    length -= 6;
  }
  AddExif(file, at, length, patches);
}

void ScanJpeg(const CScanBytes& file, BytePatches& patches) {
  std::string head;
  const std::int64_t size = std::min(file.Size(), kPositionHeadBytes);
  if (!file.Read(0, static_cast<std::size_t>(size), head)) return;
  // The copy starts at byte 0 of the file, so offsets in it are file offsets too.
  const CScanBytes segments(head);
  std::size_t at = 2;
  while (at + 4 <= head.size() && static_cast<unsigned char>(head[at]) == 0xff) {
    const auto marker = static_cast<unsigned char>(head[at + 1]);
    if (marker == 0xff) {
      ++at;
      continue;
    }
    // These markers stand alone, with no length after them.
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
      at += 2;
      continue;
    }
    if (marker == 0xda || marker == 0xd9) break;  // the picture starts: no metadata follows it
    // The length counts its own two bytes: for a marker at 2 with length 16, the data is the 14
    // bytes from 6, and the next marker stands at 20.
    const std::size_t length = Get16(head, at + 2, true);
    if (length < 2 || at + 2 + length > head.size()) break;
    const std::size_t data = at + 4;
    if (marker == 0xe1) {
      const std::string_view segment(head.data() + data, length - 2);
      if (segment.starts_with(kExifHeader)) {
        // The segment holds the 6 header bytes, so length is at least 8 here and the subtraction
        // cannot go below zero.
        AddExif(segments, static_cast<std::int64_t>(data + 6), static_cast<std::int64_t>(length - 8), patches);
      } else {
        AddXmpPatches(std::string(segment), static_cast<std::int64_t>(data), patches);
      }
    }
    at += 2 + length;
  }
}

void ScanPng(const CScanBytes& file, BytePatches& patches) {
  std::int64_t at = 8;
  std::string head;
  for (int chunks = 0; chunks < kMaxChunks && file.Read(at, 8, head); ++chunks) {
    const std::int64_t length = Get32(head, 0, true);
    const std::string type = head.substr(4, 4);
    // Besides its data a chunk takes 12 bytes: length, type and CRC, 4 each.
    if (length > file.Size() - at - 12 || type == "IEND") break;
    const bool exif = type == "eXIf";
    if ((exif || type == "iTXt" || type == "tEXt") && length <= kMaxMetadataBlock) {
      std::string chunk;  // type and data, which the CRC covers
      if (!file.Read(at + 4, static_cast<std::size_t>(length + 4), chunk)) break;
      const CScanBytes data(std::string_view(chunk).substr(4));
      BytePatches found;
      if (exif) {
        AddExifBlock(data, 0, length, found);
      } else {
        AddXmpPatches(chunk.substr(4), 0, found);
      }
      if (!found.empty()) {
        NormalisePatches(found);
        std::string changed = chunk.substr(4);
        // The CRC must match the data as it will be handed out, so the patches are first applied
        // to a copy.
        ApplyPatches(found, 0, changed.data(), changed.size());
        // For a chunk at 33 with 100 data bytes, the data starts at 41, the CRC stands at 141 and
        // the next chunk at 145.
        for (const BytePatch& patch : found) patches.push_back({at + 8 + patch.offset, patch.bytes});
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(type.data()), 4);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(changed.data()), static_cast<uInt>(changed.size()));
        std::string crcBytes;
        // PNG stores the CRC with its high byte first.
        for (int shift = 24; shift >= 0; shift -= 8) crcBytes += static_cast<char>((crc >> shift) & 0xff);
        patches.push_back({at + 8 + length, crcBytes});
      }
    }
    at += 12 + length;
  }
}

void ScanWebp(const CScanBytes& file, BytePatches& patches) {
  std::int64_t at = 12;
  std::string head;
  for (int chunks = 0; chunks < kMaxChunks && file.Read(at, 8, head); ++chunks) {
    // Unlike in PNG, the type comes before the length, and the length is little-endian.
    const std::int64_t length = Get32(head, 4, false);
    if (length > file.Size() - at - 8) break;
    const std::string_view type(head.data(), 4);
    if (length <= kMaxMetadataBlock) {
      if (type == "EXIF") AddExifBlock(file, at + 8, length, patches);
      std::string text;
      if (type == "XMP " && file.Read(at + 8, static_cast<std::size_t>(length), text)) AddXmpPatches(text, at + 8, patches);
    }
    // Chunks are padded to an even length: one at 12 with 5 data bytes is followed by one at 26.
    at += 8 + length + (length & 1);
  }
}

void ScanTiff(const CScanBytes& file, BytePatches& patches) {
  // An EXIF block is itself laid out as a TIFF file, so the whole file is passed as one.
  AddExif(file, 0, file.Size(), patches);
  const std::optional<ByteSpan> xmp = FirstDirectoryValue(file, 0, file.Size(), kXmpTag);
  std::string text;
  if (xmp && xmp->length <= kMaxMetadataBlock && file.Read(xmp->offset, static_cast<std::size_t>(xmp->length), text))
    AddXmpPatches(text, xmp->offset, patches);
}

// A patch that would write what is there already is dropped, so a file
// blanked before keeps its fast road.
void DropUnchanged(const CScanBytes& file, BytePatches& patches) {
  BytePatches changed;
  std::string there;
  for (BytePatch& patch : patches) {
    // A patch whose place cannot be read is kept.
    if (file.Read(patch.offset, patch.bytes.size(), there) && there == patch.bytes) continue;
    changed.push_back(std::move(patch));
  }
  patches = std::move(changed);
}

}  // namespace

void AddXmpPatches(const std::string& text, std::int64_t offset, BytePatches& patches) {
  // Blanking keeps the length, so byte i of both texts is the byte at offset + i, and comparing
  // the two gives the patches.
  std::string blanked = text;
  if (BlankXmpPosition(blanked)) AddDifferences(text, blanked, offset, patches);
}

BytePatches FindPositionPatches(const CScanBytes& file) {
  std::string start;
  if (!file.Read(0, static_cast<std::size_t>(std::min<std::int64_t>(file.Size(), kPhotoSignatureBytes)), start))
    return {};
  BytePatches patches;
  switch (PhotoFormatOf(start)) {
    case PhotoFormat::Jpeg:
      ScanJpeg(file, patches);
      break;
    case PhotoFormat::Png:
      ScanPng(file, patches);
      break;
    case PhotoFormat::Webp:
      ScanWebp(file, patches);
      break;
    case PhotoFormat::Tiff:
      ScanTiff(file, patches);
      break;
    case PhotoFormat::Heif:
      patches = HeifPositionPatches(file);
      break;
    default:
      // Anything not recognised as one of the photo formats above is tried as a movie.
      patches = MovieLocationPatches(file);
      break;
  }
  NormalisePatches(patches);
  DropUnchanged(file, patches);
  return patches;
}

}  // namespace velto

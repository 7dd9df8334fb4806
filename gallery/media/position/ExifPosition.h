#pragma once
// The GPS directory of a TIFF structure (an EXIF block, or a TIFF file
// itself) found and blanked: its entries and the values they point to
// become zero bytes and its entry count 0, an empty directory, so readers
// find no position and no broken structure. Every other directory and
// value keeps its bytes.

#include <cstdint>
#include <optional>

#include "gallery/media/position/BytePatch.h"
#include "gallery/media/position/ScanBytes.h"

namespace velto {

// The TIFF structure starts at base in bytes and holds length bytes;
// its offsets count from base. The patches are at offsets of bytes.
BytePatches ExifPositionPatches(const CScanBytes& bytes, std::int64_t base, std::int64_t length);

struct ByteSpan {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// Where the value of a tag of the first directory lies (XMP, tag 700, in a
// TIFF file), in offsets of bytes; nothing when it has none.
std::optional<ByteSpan> FirstDirectoryValue(const CScanBytes& bytes, std::int64_t base, std::int64_t length,
                                            std::uint16_t tag);

}  // namespace velto

#pragma once
// The boxes of ISO media files (HEIF, AVIF, MP4, MOV): a size, a type and
// a payload, nested. Only headers are read; a box that claims to run past
// its parent or the file is refused.

#include <cstdint>
#include <optional>
#include <string>

#include "gallery/media/position/ScanBytes.h"

namespace velto {

struct IsoBox {
  std::string type;           // four characters
  std::int64_t start = 0;     // of its header
  std::int64_t payload = 0;   // after its header
  std::int64_t end = 0;       // past its last byte
};

// Children of one box past this are not read: real files have dozens.
inline constexpr int kMaxIsoChildren = 4096;

// The box whose header starts at at, inside [at, limit).
std::optional<IsoBox> ReadIsoBox(const CScanBytes& file, std::int64_t at, std::int64_t limit);

}  // namespace velto

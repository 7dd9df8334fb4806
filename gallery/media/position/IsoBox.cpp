/*
 * Decodes one box header and checks that the whole box fits inside the limit, so that a caller can
 * step from one box's end to the next.
 */
#include "gallery/media/position/IsoBox.h"

namespace velto {

std::optional<IsoBox> ReadIsoBox(const CScanBytes& file, std::int64_t at, std::int64_t limit) {
  std::string head;
  if (limit > file.Size()) limit = file.Size();
  if (at < 0 || limit - at < 8 || !file.Read(at, 8, head)) return std::nullopt;
  IsoBox box{head.substr(4, 4), at, at + 8, 0};
  std::uint64_t size = Get32(head, 0, true);
  if (size == 1) {
    // A 64-bit size follows the type.
    std::string large;
    if (limit - at < 16 || !file.Read(at + 8, 8, large)) return std::nullopt;
    size = Get64(large, 0, true);
    box.payload = at + 16;
  } else if (size == 0) {
    size = static_cast<std::uint64_t>(limit - at);  // to the end of the file
  }
  // A box is at least as long as its header, so end lies past at and a loop over boxes moves
  // forward.
  if (size < static_cast<std::uint64_t>(box.payload - at) || size > static_cast<std::uint64_t>(limit - at))
    return std::nullopt;
  box.end = at + static_cast<std::int64_t>(size);
  return box;
}

}  // namespace velto

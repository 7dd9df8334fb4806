/*
 * Finds, orders and applies same-length replacements of a file's bytes. AddDifferences turns a
 * changed copy into patches, NormalisePatches makes a list sorted and free of overlap, and
 * ApplyPatches relies on that order for its binary search and its early stop.
 */
#include "gallery/media/position/BytePatch.h"

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

// Equal bytes between two changed runs closer than this join them, so a
// blanked table gives a handful of patches, not one a field.
constexpr std::size_t kJoinGap = 16;

}  // namespace

void ApplyPatches(const BytePatches& patches, std::int64_t fileOffset, char* data, std::size_t size) {
  const std::int64_t end = fileOffset + static_cast<std::int64_t>(size);
  // Skips the patches that end at or before the buffer's start; ends rise along with offsets only
  // because the list is sorted and free of overlap.
  auto first = std::upper_bound(patches.begin(), patches.end(), fileOffset, [](std::int64_t at, const BytePatch& p) {
    return at < p.offset + static_cast<std::int64_t>(p.bytes.size());
  });
  for (auto patch = first; patch != patches.end() && patch->offset < end; ++patch) {
    // Only the shared part is copied: for a 10-byte patch at 95 and a buffer from 100 on, bytes 5
    // to 9 of the patch go to the buffer's start.
    const std::int64_t from = std::max(fileOffset, patch->offset);
    const std::int64_t to = std::min(end, patch->offset + static_cast<std::int64_t>(patch->bytes.size()));
    if (from >= to) continue;
    std::memcpy(data + (from - fileOffset), patch->bytes.data() + (from - patch->offset),
                static_cast<std::size_t>(to - from));
  }
}

void AddDifferences(std::string_view original, std::string_view changed, std::int64_t fileOffset,
                    BytePatches& patches) {
  const std::size_t size = std::min(original.size(), changed.size());
  std::size_t at = 0;
  while (at < size) {
    if (original[at] == changed[at]) {
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    for (std::size_t same = 0; end < size && same <= kJoinGap; ++end) {
      same = original[end] == changed[end] ? same + 1 : 0;
      if (same > kJoinGap) {
        // The 17th equal byte in a row ends the run: end steps back 16 to the first of them, so
        // the gap stays out of the patch.
        end -= same - 1;
        break;
      }
    }
    while (end > at && original[end - 1] == changed[end - 1]) --end;
    patches.push_back({fileOffset + static_cast<std::int64_t>(at), std::string(changed.substr(at, end - at))});
    at = end;
  }
}

void NormalisePatches(BytePatches& patches) {
  // Stable, so patches at one offset keep the order they were added in.
  std::stable_sort(patches.begin(), patches.end(),
                   [](const BytePatch& a, const BytePatch& b) { return a.offset < b.offset; });
  BytePatches joined;
  for (BytePatch& patch : patches) {
    if (patch.bytes.empty()) continue;
    if (!joined.empty()) {
      BytePatch& last = joined.back();
      const std::int64_t lastEnd = last.offset + static_cast<std::int64_t>(last.bytes.size());
      if (patch.offset <= lastEnd) {
        // The farther end counts: a patch lying inside the last one must not cut off its tail.
        const std::int64_t end = std::max(lastEnd, patch.offset + static_cast<std::int64_t>(patch.bytes.size()));
        last.bytes.resize(static_cast<std::size_t>(end - last.offset));
        std::memcpy(last.bytes.data() + (patch.offset - last.offset), patch.bytes.data(), patch.bytes.size());
        continue;
      }
    }
    joined.push_back(std::move(patch));
  }
  patches = std::move(joined);
}

}  // namespace velto

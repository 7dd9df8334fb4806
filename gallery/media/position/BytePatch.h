#pragma once
// Bytes of a file replaced as they are read, each by as many others: what a
// reader is given keeps the file's length, so offsets, ranges and archive
// sizes stay those of the file on disk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

struct BytePatch {
  std::int64_t offset = 0;  // in the file
  std::string bytes;        // what the file's bytes from offset on become
};

// In file order, none overlapping another.
using BytePatches = std::vector<BytePatch>;

// Overwrites what patches cover of data, which holds size bytes of the file
// from fileOffset on.
void ApplyPatches(const BytePatches& patches, std::int64_t fileOffset, char* data, std::size_t size);

// Appends the runs where changed differs from original (both of one length,
// taken from the file at fileOffset) as patches; runs a few bytes apart
// become one.
void AddDifferences(std::string_view original, std::string_view changed, std::int64_t fileOffset,
                    BytePatches& patches);

// Sorts patches into file order and joins those that touch or overlap,
// the later one's bytes winning where they overlap.
void NormalisePatches(BytePatches& patches);

}  // namespace velto

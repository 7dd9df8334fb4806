#pragma once
// The thumbnail folder as a whole: which of its files belong to one photo,
// what each holds and when it was last read, and taking them out. Every
// size class names a photo's file by the same stem, its write time and
// name checksum ("20071203141509_41234"), and a suffix of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/DirectoryEntry.h"

namespace velto {

std::string ThumbnailStem(const DirectoryEntry& photo);
// The stem of a finished thumbnail's (or a poster's duration's) name;
// empty for anything else, half-written files included.
std::string StemOfCacheName(std::string_view name);
// A file a maker was writing when it stopped: the save's own temporary
// name, or a replacement's.
bool IsUnfinishedCacheName(std::string_view name);

struct CacheFile {
  std::string name;
  std::uint64_t bytes = 0;
  std::int64_t writtenNs = 0;  // since the epoch
  // The later of the last read and the last write; reads count where the
  // file system records them (once a day under relatime).
  std::int64_t lastUseNs = 0;
};

// Every regular file of the folder; none when it cannot be read.
std::vector<CacheFile> ListCacheFolder(const std::string& folder);
// Removes every file of the stem in every size class; the bytes freed.
std::uint64_t RemoveStemFiles(const std::string& folder, const std::string& stem);

}  // namespace velto

#pragma once
// The thumbnail folder as a whole: which of its files are the cache's and
// belong to one photo, what each holds and when it was last read, and
// taking them out. A photo's files fall under two stems: the listing's,
// its write second and name checksum ("20071203141509_41234", which photos
// of one name written in the same second share), and the other classes',
// the hash of SizedPhotoStem, whose files lie in the stem's sub-folder
// (SizedPhotoClass.h). The folder may hold files of others too (a user can
// point it at a folder of theirs): those are never touched.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/DirectoryEntry.h"

namespace velto {

struct PhotoStems {
  std::string listing;
  std::string sized;
  bool operator==(const PhotoStems&) const = default;
};

// photoPath is where the photo is, not escaped.
PhotoStems StemsOf(const std::string& photoPath, const DirectoryEntry& photo);
// The stem of a finished thumbnail's (or a poster's duration's) name of
// either form, relative to the folder; empty for anything else, half-written
// files included.
std::string StemOfCacheName(std::string_view name);
// A sized file of the flat form that came before the sub-folders
// ("3f9c...e1_w480.jpg"): its name in its sub-folder, where it belongs;
// empty for anything else.
std::string ShardedCacheName(std::string_view name);
// The file of a flat name moved to its sharded one, the sub-folder made
// where it is missing; one already there stands and the flat file goes.
// True when the sharded file is there now.
bool MoveIntoShard(const std::string& folder, const std::string& flatName, const std::string& shardedName);
// A sized name's file of the flat form, with a poster's duration, moved to
// where the name says, as the first look for it finds it: true when it was
// there to move.
bool MoveFlatFileIn(const std::string& folder, const std::string& shardedName);
// A sized file of the earlier form, a write second and name checksum
// ("20071203141509_41234_w480.jpg"): no photo's any more.
bool IsRetiredCacheName(std::string_view name);
// A file a maker was writing when it stopped: the cache's own temporary
// form (platform/AtomicFile.h) of a finished name of the cache's.
bool IsUnfinishedCacheName(std::string_view name);

struct CacheFile {
  std::string name;
  std::uint64_t bytes = 0;
  std::int64_t writtenNs = 0;  // since the epoch
  // The later of the last read and the last write; reads count where the
  // file system records them (once a day under relatime).
  std::int64_t lastUseNs = 0;
};

// Every regular file of the folder and of its sub-folders of sized files
// (named "3f/..."), but none of a link to elsewhere; none when the folder
// cannot be read.
std::vector<CacheFile> ListCacheFolder(const std::string& folder);
// Removes every file of the stem in every size class of its form; the
// bytes freed.
std::uint64_t RemoveStemFiles(const std::string& folder, const std::string& stem);

}  // namespace velto

#pragma once
// One entry of a folder as a listing sees it, and the enumeration that
// gives a folder's entries in the order the file system returns them.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/FileInfo.h"

namespace velto {

struct DirectoryEntry {
  std::string name;
  bool folder = false;
  std::uint64_t size = 0;  // 0 for folders
  // Last write time in 100-nanosecond ticks since 1601-01-01 UTC, so that
  // files written within the same second still sort by their real order.
  std::uint64_t writeTime = 0;
  std::time_t creationTime = 0;  // birth time, else the last write time

  bool IsDirectory() const { return folder; }
  // The last write time in seconds since the epoch.
  std::time_t WriteSeconds() const;
};

// A file that is a photo, a video with a poster, or either (the viewers step
// through both, in one sequence), by the rules of media/FileKinds.h.
bool IsPhotoEntry(const DirectoryEntry& entry);
bool IsVideoEntry(const DirectoryEntry& entry);
bool IsPhotoOrVideoEntry(const DirectoryEntry& entry);

// Ticks since 1601 for a time since the epoch.
std::uint64_t TicksSince1601(std::time_t seconds, long nanoseconds);

// Appends the folder's entries in enumeration order, leaving out ".", ".."
// and every hidden or system entry; with mediaOnly, files that are neither
// photos nor audio or video are left out too. A folder that cannot be read
// (or an empty path) gives no entries and false.
bool ReadDirectoryEntries(const std::string& folder, bool mediaOnly, std::vector<DirectoryEntry>& entries);

}  // namespace velto

#pragma once
// When the photos of a folder were taken: the EXIF date of each, or its
// last write time where it has none. A folder's dates are remembered by
// name, size and write time, so that its later chunks and viewer pages
// read no photo twice; a rewritten or new file is read again.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/MediaIndex.h"
#include "gallery/DirectoryEntry.h"

namespace velto {

// Seconds since 1970, the EXIF clock read as if it were UTC: comparable
// among one camera's photos and close to the write time of the rest.
std::int64_t TakenSecondsOf(const std::string& path, const DirectoryEntry& entry);

class CTakenDates {
 public:
  explicit CTakenDates(std::size_t folderLimit = kFolderLimit) : m_nFolderLimit(folderLimit) {}
  CTakenDates(const CTakenDates&) = delete;
  CTakenDates& operator=(const CTakenDates&) = delete;

  // One date an entry, in the entries' order; folders get their write time.
  std::vector<std::int64_t> DatesOf(const std::string& folder, const std::vector<DirectoryEntry>& entries);
  // Photos whose dates were read from their files, for tests.
  std::uint64_t FilesRead() const;

 private:
  struct Known {
    std::uint64_t size = 0;
    std::uint64_t writeTime = 0;
    std::int64_t taken = 0;
  };
  struct Folder {
    std::string path;
    std::unordered_map<std::string, Known> known;
  };
  // Folders remembered at most; the least recently sorted goes first.
  static constexpr std::size_t kFolderLimit = 32;

  std::size_t m_nFolderLimit;
  mutable std::mutex m_cs;
  std::vector<Folder> m_folders;  // most recently used last
  std::uint64_t m_nFilesRead = 0;
};

// Folders first in name order, then the files by date taken (oldest first,
// or newest first), equal dates in name order.
// Where the media index's rows of the folder are given and agree with
// every file's size and write time, no file is read; else the site's
// remembered dates are asked, and without them every photo is read.
void SortByDateTaken(std::vector<DirectoryEntry>& entries, const std::string& folder, bool newestFirst,
                     CTakenDates* remembered = nullptr, const std::vector<MediaRow>* indexed = nullptr);

}  // namespace velto

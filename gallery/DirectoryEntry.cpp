/*
 * Turns a folder on disk into a list of entries and sorts files into photos and videos by name.
 * ReadDirectoryEntries walks the folder, asks for each entry's file information and stores its
 * write time as ticks, which WriteSeconds turns back into seconds.
 */
#include "gallery/DirectoryEntry.h"

#include <dirent.h>

#include <memory>

#include "gallery/media/FileKinds.h"

namespace velto {

namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

// The epoch itself, 0 seconds, becomes 116444736000000000 ticks, and 250 nanoseconds add 2. A time
// before 1601 gives 0, as the unsigned result would otherwise wrap to a huge one.
std::uint64_t TicksSince1601(std::time_t seconds, long nanoseconds) {
  std::int64_t since1601 = static_cast<std::int64_t>(seconds) + kSecondsFrom1601To1970;
  if (since1601 < 0) return 0;
  return static_cast<std::uint64_t>(since1601) * kTicksPerSecond + static_cast<std::uint64_t>(nanoseconds / 100);
}

bool IsPhotoEntry(const DirectoryEntry& entry) { return !entry.IsDirectory() && IsImageFile(entry.name); }

bool IsVideoEntry(const DirectoryEntry& entry) { return !entry.IsDirectory() && IsVideoName(entry.name); }

bool IsPhotoOrVideoEntry(const DirectoryEntry& entry) { return IsPhotoEntry(entry) || IsVideoEntry(entry); }

std::time_t DirectoryEntry::WriteSeconds() const {
  // The subtraction is signed, so a time before 1970 comes out negative; fractions of a second are
  // dropped.
  return static_cast<std::time_t>(static_cast<std::int64_t>(writeTime / kTicksPerSecond) - kSecondsFrom1601To1970);
}

bool ReadDirectoryEntries(const std::string& folder, bool mediaOnly, std::vector<DirectoryEntry>& entries) {
  if (folder.empty()) return false;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return false;
  // The descriptor belongs to dir and is closed with it, so it must not be closed here.
  int dirFd = dirfd(dir.get());
  while (dirent* item = readdir(dir.get())) {
    // Hidden entries (and "." and "..") are never listed.
    if (item->d_name[0] == '.') continue;
    // A link is judged by its target, and one that points nowhere is left out.
    FileInfo info = GetFileInfoAt(dirFd, item->d_name);
    if (!info.exists || info.IsSystem()) continue;
    DirectoryEntry entry;
    entry.name = item->d_name;
    // Folders pass even with mediaOnly.
    if (mediaOnly && !info.IsDirectory() && !IsImageFile(entry.name) && !IsMediaFile(entry.name)) continue;
    entry.folder = info.IsDirectory();
    entry.size = static_cast<std::uint64_t>(info.size);
    entry.writeTime = TicksSince1601(info.writeTime, info.writeNanoseconds);
    entry.creationTime = info.creationTime;
    entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace velto

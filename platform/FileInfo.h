#pragma once
// What a path names and its times. Hidden: the name begins with ".";
// other: anything that is neither a regular file nor a folder (device, FIFO,
// socket). Such entries are never listed and never opened.

#include <cstdint>
#include <ctime>
#include <string>

namespace velto {

enum class EntryKind : std::uint8_t {
  kNone,    // nothing there
  kFile,    // a regular file
  kFolder,  // a folder
  kOther,   // a device, FIFO or socket
};

// What tells one version of a file from another: a file rewritten,
// replaced, truncated or touched differs in at least one of these.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  std::int64_t writeSeconds = 0;
  long writeNanoseconds = 0;
  std::int64_t changeSeconds = 0;
  long changeNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileInfo {
  bool exists = false;
  EntryKind kind = EntryKind::kNone;
  bool hidden = false;
  std::int64_t size = 0;
  std::time_t writeTime = 0;     // last write, seconds since the epoch
  long writeNanoseconds = 0;     // and the part of its second
  std::time_t creationTime = 0;  // birth time, else the last write time
  FileIdentity identity;
  bool IsDirectory() const { return kind == EntryKind::kFolder; }
  bool IsSystem() const { return kind == EntryKind::kOther; }
};

// Never follows a FIFO or device open; a symbolic link is judged by its target.
FileInfo GetFileInfo(const std::string& path);
// The same for the entry name of the open folder dirFd, as a folder's
// enumeration meets it.
FileInfo GetFileInfoAt(int dirFd, const char* name);
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);

}  // namespace velto

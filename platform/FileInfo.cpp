#include "platform/FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string_view>

namespace velto {

namespace {

// The last step of a path, ignoring trailing "/".
std::string LastStep(const std::string& path) {
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return {};
  std::size_t start = path.find_last_of('/', end);
  // For "/a/b//" the name ends at index 3 and the slash before it is at 2, giving "b"; "/" alone
  // gives an empty name.
  start = start == std::string::npos ? 0 : start + 1;
  return path.substr(start, end + 1 - start);
}

bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

EntryKind KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  return S_ISREG(mode) ? EntryKind::kFile : EntryKind::kOther;
}

// statx never opens the entry, so a FIFO or device cannot block here.
FileInfo StatxInfo(int dirFd, const char* path, bool hidden) {
  FileInfo info;
  struct statx st {};
  if (statx(dirFd, path, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return info;
  info.exists = true;
  info.kind = KindOf(st.stx_mode);
  info.hidden = hidden;
  info.size = S_ISREG(st.stx_mode) ? static_cast<std::int64_t>(st.stx_size) : 0;
  info.writeTime = static_cast<std::time_t>(st.stx_mtime.tv_sec);
  info.writeNanoseconds = static_cast<long>(st.stx_mtime.tv_nsec);
  bool hasBirth = (st.stx_mask & STATX_BTIME) && st.stx_btime.tv_sec != 0;
  info.creationTime = hasBirth ? static_cast<std::time_t>(st.stx_btime.tv_sec) : info.writeTime;
  info.identity = {.device = makedev(st.stx_dev_major, st.stx_dev_minor),
                   .inode = st.stx_ino,
                   .size = static_cast<std::int64_t>(st.stx_size),
                   .writeSeconds = st.stx_mtime.tv_sec,
                   .writeNanoseconds = static_cast<long>(st.stx_mtime.tv_nsec),
                   .changeSeconds = st.stx_ctime.tv_sec,
                   .changeNanoseconds = static_cast<long>(st.stx_ctime.tv_nsec)};
  return info;
}

}  // namespace

FileInfo GetFileInfo(const std::string& path) {
  if (path.empty()) return {};
  return StatxInfo(AT_FDCWD, path.c_str(), IsHiddenName(LastStep(path)));
}

FileInfo GetFileInfoAt(int dirFd, const char* name) {
  if (name[0] == '\0') return {};
  return StatxInfo(dirFd, name, IsHiddenName(name));
}

bool FileExists(const std::string& path) { return GetFileInfo(path).exists; }

bool IsDirectory(const std::string& path) {
  FileInfo info = GetFileInfo(path);
  return info.exists && info.IsDirectory();
}

}  // namespace velto

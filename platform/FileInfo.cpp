#include "platform/FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace velto {

namespace {

// The last step of a path, ignoring trailing "/".
std::string LastStep(const std::string& path) {
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return {};
  std::size_t start = path.find_last_of('/', end);
  start = start == std::string::npos ? 0 : start + 1;
  return path.substr(start, end + 1 - start);
}

bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

std::uint32_t AttributesOf(mode_t mode, bool hidden) {
  std::uint32_t attributes = hidden ? std::uint32_t{kAttrHidden} : 0u;
  if (S_ISDIR(mode)) {
    attributes |= kAttrDirectory;
  } else if (!S_ISREG(mode)) {
    attributes |= kAttrSystem;
  } else if (!hidden) {
    attributes |= kAttrNormal;  // like Windows: "normal" only when no other bit is set
  }
  return attributes;
}

}  // namespace

FileInfo GetFileInfo(const std::string& path) {
  FileInfo info;
  struct statx st {};
  // statx never opens the entry, so a FIFO or device cannot block here.
  if (path.empty() || statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
    return info;
  }
  info.exists = true;
  info.attributes = AttributesOf(st.stx_mode, IsHiddenName(LastStep(path)));
  info.size = S_ISREG(st.stx_mode) ? static_cast<std::int64_t>(st.stx_size) : 0;
  info.writeTime = static_cast<std::time_t>(st.stx_mtime.tv_sec);
  bool hasBirth = (st.stx_mask & STATX_BTIME) && st.stx_btime.tv_sec != 0;
  info.creationTime = hasBirth ? static_cast<std::time_t>(st.stx_btime.tv_sec) : info.writeTime;
  return info;
}

bool FileExists(const std::string& path) { return GetFileInfo(path).exists; }

bool IsDirectory(const std::string& path) {
  FileInfo info = GetFileInfo(path);
  return info.exists && info.IsDirectory();
}

}  // namespace velto

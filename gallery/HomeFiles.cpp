/*
 * Decides whether a file or folder is one of the program's own. The constructor resolves the home,
 * web root, thumbnail and log folders, and both public checks compare against these. Each tries
 * the real path first, by folder and name, and turns to device and inode numbers when a file has
 * several hard links, or when an open file has no real path. An object without a home holds
 * nothing.
 */
#include "gallery/HomeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "catalogue/Catalog.h"
#include "platform/AtomicFile.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// The catalogue's name, and SQLite's files beside it.
constexpr const char* kCatalogueSuffixes[] = {"", "-wal", "-shm", "-journal"};
constexpr const char* kLogFolderName = "Log";

// Files of the home by name; the catalogue's are added to these.
constexpr const char* kOwnNames[] = {"velto.lock", "velto.conf", "music.txt", kGuestSessionsFile};

// A file replaced atomically is written first as NAME.tmp.PID.N beside it,
// a new one (the music list's first) as NAME.XXXXXX.part.
bool IsNameOrItsTemporary(std::string_view name, std::string_view own) {
  if (!name.starts_with(own)) return false;
  std::string_view rest = name.substr(own.size());
  // For the own name "music.txt", "music.txt.tmp.812.3" matches by its rest ".tmp.812.3", while
  // "music.txt2" does not.
  return rest.empty() || rest.starts_with(".tmp.") || TargetOfNewFileTemporary(name) == own;
}

bool IsCatalogueName(std::string_view name) {
  for (const char* suffix : kCatalogueSuffixes)
    if (IsNameOrItsTemporary(name, std::string(kDatabaseFileName) + suffix)) return true;
  return false;
}

bool IsOwnName(std::string_view name) {
  if (IsCatalogueName(name)) return true;
  for (const char* own : kOwnNames)
    if (IsNameOrItsTemporary(name, own)) return true;
  return false;
}

bool IsAtOrBelow(std::string_view path, std::string_view folder) {
  // An empty folder would otherwise match every absolute path, as the character at position 0 is
  // "/".
  if (folder.empty() || !path.starts_with(folder)) return false;
  // The match must end at a whole path step: "/h/Log/a" is below "/h/Log", "/h/Logs" is not.
  return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string Resolved(const std::string& folder) {
  std::string real = RealPath(folder);
  if (!real.empty()) return real;
  return FullPath(folder).value_or(folder);
}

bool SameFile(const std::string& path, std::uint64_t device, std::uint64_t inode) {
  // stat follows links, so an own name that is a link stands for its target; a name that is
  // missing matches nothing.
  struct stat info;
  return stat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == device &&
         static_cast<std::uint64_t>(info.st_ino) == inode;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

CHomeFiles::CHomeFiles(const std::string& home, const std::string& webRoot, const std::string& thumbnails)
    : m_home(Resolved(home)),
      m_webRoot(Resolved(webRoot)),
      m_thumbnails(Resolved(thumbnails)),
      m_log(Resolved(JoinPath(home, kLogFolderName))) {}

// realPath must already be resolved, since it is only compared as text with the resolved folders.
bool CHomeFiles::HoldsRealPath(const std::string& realPath, bool folder) const {
  if (m_home.empty()) return false;
  if (IsAtOrBelow(realPath, m_log)) return true;
  if (folder) return IsAtOrBelow(realPath, m_thumbnails);
  const std::string folderOfFile = FolderOf(realPath);
  const std::string name = FileNameOf(realPath);
  // Only files directly in the home count, so a "velto.conf" in an album folder below it is not
  // held.
  if (folderOfFile == m_home) return IsOwnName(name);
  // In the web root only the catalogue's names count.
  return folderOfFile == m_webRoot && IsCatalogueName(name);
}

bool CHomeFiles::IsOwnFileIdentity(std::uint64_t device, std::uint64_t inode) const {
  for (const char* suffix : kCatalogueSuffixes) {
    const std::string name = std::string(kDatabaseFileName) + suffix;
    if (SameFile(JoinPath(m_home, name), device, inode) || SameFile(JoinPath(m_webRoot, name), device, inode))
      return true;
  }
  for (const char* own : kOwnNames)
    if (SameFile(JoinPath(m_home, own), device, inode)) return true;
  // Names in the log folder are not fixed, so its entries are compared one by one, without going
  // into sub-folders.
  std::unique_ptr<DIR, DirCloser> log(opendir(m_log.c_str()));
  if (!log) return false;
  while (dirent* item = readdir(log.get())) {
    struct stat info;
    if (fstatat(dirfd(log.get()), item->d_name, &info, 0) == 0 && static_cast<std::uint64_t>(info.st_dev) == device &&
        static_cast<std::uint64_t>(info.st_ino) == inode)
      return true;
  }
  return false;
}

bool CHomeFiles::HoldsOpenFile(const CFile& file) const {
  if (m_home.empty() || !file.IsOpen()) return false;
  const FileIdentity& identity = file.Identity();
  // Without a real path (no /proc), the file is known by its identity alone.
  if (file.RealPath().empty()) return IsOwnFileIdentity(identity.device, identity.inode);
  // The comparison of names goes first because the identity check has to stat every own name and
  // read the log folder.
  if (HoldsRealPath(file.RealPath(), false)) return true;
  // A hard link has no other name to follow: only its identity tells.
  return file.LinkCount() > 1 && IsOwnFileIdentity(identity.device, identity.inode);
}

bool CHomeFiles::Holds(const std::string& path) const {
  if (m_home.empty()) return false;
  const std::string real = RealPath(path);
  struct stat info;
  if (real.empty() || stat(real.c_str(), &info) != 0) return false;
  const bool folder = S_ISDIR(info.st_mode);
  if (HoldsRealPath(real, folder)) return true;
  // Folders are left out because their link count can exceed 1 merely through their sub-folders.
  return !folder && info.st_nlink > 1 &&
         IsOwnFileIdentity(static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino));
}

}  // namespace velto

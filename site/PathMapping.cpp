#include "site/PathMapping.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "gallery/MusicList.h"
#include "platform/AsciiCase.h"
#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

constexpr const char* kMusicPrefix = "/bgmusic/";
constexpr const char* kThumbnailPrefix = "/thumbnail/";
constexpr const char* kViewPrefix = "/view/";

// An album address longer than this is not mapped at all: cutting it
// could name another file.
constexpr std::size_t kMaxCandidate = 450;

// Whether path lies inside base, base taken in its full form; a base kept
// in that form (the web root, an album's folder) is compared as it is.
bool IsInsideFullFolder(const std::string& path, const std::string& base) {
  if (IsFullPath(base, kMaxMappedPath)) return IsInsideFolder(path, base);
  std::optional<std::string> full = FullPath(base, kMaxMappedPath);
  return full && IsInsideFolder(path, *full);
}

struct AlbumMatch {
  std::string folder;
  std::string candidate;
};

// The first album whose alias, with exact letter case, is the first step
// of s (the request path followed by "/").
std::optional<AlbumMatch> FindAlbum(const CSite& site, const std::string& s) {
  std::optional<AlbumMatch> match;
  site.albums.Visit([&](const std::vector<FolderRecord>& rows) {
    for (const FolderRecord& row : rows) {
      std::string_view alias = row.f_alias;
      if (alias.empty()) continue;
      if (s.compare(1, alias.size(), alias) != 0 || s.size() <= alias.size() + 1 || s[alias.size() + 1] != '/')
        continue;
      match = AlbumMatch{row.f_directory, row.f_directory + s.substr(alias.size() + 1)};
      return;
    }
  });
  return match;
}

// The folder is compared in its full form, so one stored with a trailing
// "/" still holds its files.
// The entry found is kept, so that serving it asks the disk no more.
PathKind MapAlbumPath(const AlbumMatch& album, std::string& localPath, std::optional<CLocatedFile>& entry) {
  if (album.candidate.size() > kMaxCandidate) return PathKind::kOther;
  std::optional<std::string> full = FullPath(album.candidate, kMaxMappedPath);
  if (!full || !IsInsideFullFolder(*full, album.folder)) return PathKind::kOther;
  localPath = std::move(*full);
  FileInfo info = GetFileInfo(localPath);
  if (!info.exists) return PathKind::kOther;
  entry = CLocatedFile{.path = localPath, .kind = info.kind, .hidden = info.hidden, .identity = info.identity};
  return info.IsDirectory() ? PathKind::kAlbumFolder : PathKind::kAlbumFile;
}

// Whether the thumbnail exists is left to the file lookup. s begins with
// "/thumbnail/", whose folder is the site's thumbnail cache.
PathKind MapThumbnailPath(const CSiteFolders& folders, const std::string& s, std::string& localPath) {
  std::string_view rest = std::string_view(s).substr(std::strlen(kThumbnailPrefix) - 1);
  std::optional<std::string> full = FullPath(folders.thumbnails + std::string(rest), kMaxMappedPath);
  if (!full || !IsInsideFullFolder(*full, folders.thumbnails)) return PathKind::kOther;
  localPath = std::move(*full);
  return PathKind::kThumbnail;
}

// The music list names files by their full paths, and the playlist offers
// them by file name alone: the first entry whose file name is the whole
// rest of the address answers, at its own full path. Nothing else in a
// music folder is served; no entry leaves the local path empty.
PathKind MapMusicPath(const CSiteFolders& folders, const std::string& requestPath, std::string& localPath) {
  const std::size_t prefix = std::strlen(kMusicPrefix);
  std::string_view wanted = requestPath.size() > prefix ? std::string_view(requestPath).substr(prefix) : "";
  ForEachMusicEntry(ReadMusicList(folders.home) + "\r\n", [&](std::string_view folder, std::string_view name) {
    if (name.empty() || name != wanted) return true;
    std::string file = std::string(folder);
    if (!file.ends_with('/')) file += '/';
    file += name;
    if (std::optional<std::string> full = FullPath(file, kMaxMappedPath)) localPath = *full;
    return false;
  });
  return PathKind::kMusic;
}

bool InList(const char* list, std::string_view extension) {
  std::string_view rest = list;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view entry = rest.substr(0, end);
    if (EqualsNoCase(entry, extension)) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// The extension of the file's name; empty when the name has no ".".
std::string_view Extension(std::string_view path) {
  std::string_view name = path.substr(path.rfind('/') + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// A file of the script list, which a query would ask to run.
bool IsScript(std::string_view path) {
  std::string_view extension = Extension(path);
  return !extension.empty() && InList(kScriptList, extension);
}

}  // namespace

bool IsInsideFolder(const std::string& path, const std::string& base) {
  if (base.empty() || path.compare(0, base.size(), base) != 0) return false;
  if (path.size() == base.size()) return true;
  return base.back() == '/' || path[base.size()] == '/';
}

CMappedPath MapPath(const CSite& site, const std::string& requestPath) {
  CMappedPath mapped;
  std::string s = requestPath + "/";
  if (std::optional<AlbumMatch> album = FindAlbum(site, s)) {
    mapped.kind = MapAlbumPath(*album, mapped.localPath, mapped.entry);
  } else if (s.starts_with(kThumbnailPrefix)) {
    mapped.kind = MapThumbnailPath(site.folders, s, mapped.localPath);
  } else if (s.starts_with(kMusicPrefix)) {
    mapped.kind = MapMusicPath(site.folders, requestPath, mapped.localPath);
  }
  return mapped;
}

PathKind MapRequestPath(const CSite& site, const std::string& requestPath, std::string& localPath) {
  CMappedPath mapped = MapPath(site, requestPath);
  localPath = std::move(mapped.localPath);
  return mapped.kind;
}

std::optional<std::string> ViewAlbumPath(const CSite& site, const std::string& requestPath) {
  std::string s = requestPath + "/";
  if (!s.starts_with(kViewPrefix) || FindAlbum(site, s)) return std::nullopt;
  std::string rest = requestPath.substr(std::strlen(kViewPrefix) - 1);
  return rest.empty() ? std::string("/") : rest;
}

bool ConfinePath(std::string& p, PathKind kind, const std::string& localPath, const std::string& webRoot) {
  const bool inWebRoot = kind == PathKind::kOther;
  std::optional<std::string> full = FullPath(inWebRoot ? webRoot + p : localPath, kMaxMappedPath);
  if (!full || !IsInsideFullFolder(*full, inWebRoot ? webRoot : localPath)) return false;
  p = std::move(*full);
  return true;
}

int LocateFile(const CRequest& request, const CMappedPath& mapped, const std::string& webRoot, CLocatedFile& located) {
  const PathKind kind = mapped.kind;
  const std::string& localPath = mapped.localPath;
  // An album's folder or file is its own local path, which the mapping
  // found: the same entry, not a second look that could see another.
  if (mapped.entry && (kind == PathKind::kAlbumFile || kind == PathKind::kAlbumFolder)) {
    located = *mapped.entry;
    if (located.kind == EntryKind::kFolder) return 0;
    return request.m_nKind == RequestKind::kPlain || IsScript(located.path) ? 0 : 400;
  }
  // A music address that names no entry of the list names nothing.
  if (kind == PathKind::kMusic && localPath.empty()) return 404;
  std::string p = request.m_strPath;
  if (!ConfinePath(p, kind, localPath, webRoot)) return 400;

  // A path that runs on past an existing file ("logo.gif/extra") is
  // answered by that file.
  FileInfo info = GetFileInfo(p);
  while (!info.exists) {
    std::size_t slash = p.rfind('/');
    p.erase(slash == std::string::npos ? 0 : slash);
    if (!p.empty()) info = GetFileInfo(p);
    if (p.empty() || (info.exists && info.IsDirectory())) return 404;
  }
  located.kind = info.kind;
  located.hidden = info.hidden;
  located.identity = info.identity;
  located.path = p;
  if (info.IsDirectory() || request.m_nKind == RequestKind::kPlain) return 0;
  return IsScript(located.path) ? 0 : 400;
}

}  // namespace velto

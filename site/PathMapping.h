#pragma once
// What a request path names on disk, and the confinement that keeps every
// answer inside the web root, an album folder, the thumbnail folder or a
// music folder.

#include <optional>
#include <string>

#include "gallery/PathKind.h"
#include "gallery/Site.h"
#include "http/Request.h"
#include "site/LocatedFile.h"

namespace velto {

// Extensions (one a line) of files that a query turns into a script request
// (RequestKind::kScript).
constexpr const char* kScriptList = "bat\nexe\ndll";

// Longest full path a request may map to.
constexpr std::size_t kMaxMappedPath = 259;

// What a request path names, looked up once: its kind, the folder or file
// it names (empty when none) and, for an album's folder or file, the entry
// as the look-up saw it, which serving it then reads.
struct CMappedPath {
  PathKind kind = PathKind::kOther;
  std::string localPath;
  std::optional<CLocatedFile> entry;
};

CMappedPath MapPath(const CSite& site, const std::string& requestPath);
// The kind alone; localPath gets the folder or file, or stays empty.
PathKind MapRequestPath(const CSite& site, const std::string& requestPath, std::string& localPath);

// The gallery for phones answers below "/view/" the album addresses that
// follow it ("/view/Trip/day one" is "/Trip/day one"); the view root is "/".
// Nothing when the path is outside that virtual folder, or when an album
// named "view" takes the address, as an album alias wins over everything.
std::optional<std::string> ViewAlbumPath(const CSite& site, const std::string& requestPath);

// Turns p into the full path it names for the kind (below webRoot for every
// path outside the albums and the two virtual folders); false when that
// leaves its base folder or cannot be formed.
bool ConfinePath(std::string& p, PathKind kind, const std::string& localPath, const std::string& webRoot);

// Finds the file or folder that answers the request and stores it in
// located. 0 when found, else the status of the error answer (400 or 404).
int LocateFile(const CRequest& request, const CMappedPath& mapped, const std::string& webRoot, CLocatedFile& located);

// True when path is base itself or lies below it (exact letter case).
bool IsInsideFolder(const std::string& path, const std::string& base);

}  // namespace velto

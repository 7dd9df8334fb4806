#include "gallery/thumbnails/EnsureFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

bool EnsureFolder(const std::string& path) {
  std::optional<std::string> full = FullPath(path);
  if (!full) return false;
  if (IsDirectory(*full) || ::mkdir(full->c_str(), 0755) == 0) return true;
  // Another thread may have made it a moment ago.
  return errno == EEXIST && IsDirectory(*full);
}

}  // namespace velto

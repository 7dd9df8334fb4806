#include "gallery/thumbnails/EnsureFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

int EnsureFolder(const std::string& path) {
  std::optional<std::string> full = FullPath(path);
  if (!full) return 0;
  if (IsDirectory(*full)) return 1;
  if (::mkdir(full->c_str(), 0755) == 0) return 1;
  // Another thread may have made it a moment ago.
  return errno == EEXIST && IsDirectory(*full) ? 1 : 0;
}

}  // namespace velto

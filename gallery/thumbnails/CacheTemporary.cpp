/*
 * Writes a cache file so that its final name appears only once the bytes are complete.
 * WriteCacheFile drives the rest: it reserves a unique temporary beside the target, fills and
 * closes it, then moves it into place. TargetOfCacheTemporary goes the other way, from a
 * temporary's name back to the target's, and relies on the same two constants as the reserving.
 */
#include "gallery/thumbnails/CacheTemporary.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace velto {

namespace {

constexpr std::string_view kSuffix = ".part";
// mkstemps puts letters and digits in place of the six X.
constexpr std::string_view kUnique = ".XXXXXX";

}  // namespace

bool ReserveCacheTemporary(const std::string& targetPath, std::string& temporary) {
  std::string pattern = targetPath;
  pattern.append(kUnique).append(kSuffix);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // The suffix length of 5 tells mkstemps where the X's end; it rewrites them in the buffer, hence
  // the writable, NUL-ended copy.
  const int fd = ::mkstemps(name.data(), static_cast<int>(kSuffix.size()));
  if (fd < 0) return false;
  ::close(fd);
  temporary.assign(name.data());
  return true;
}

std::string_view TargetOfCacheTemporary(std::string_view name) {
  // At 12 characters or fewer no target name would be left. "a.jpg.Ab12Cd.part" has 17 and gives
  // "a.jpg".
  if (name.size() <= kUnique.size() + kSuffix.size() || !name.ends_with(kSuffix)) return {};
  name.remove_suffix(kSuffix.size());
  const std::string_view unique = name.substr(name.size() - kUnique.size());
  if (unique[0] != '.') return {};
  for (char c : unique.substr(1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  }
  name.remove_suffix(kUnique.size());
  return name;
}

bool MoveCacheTemporaryIntoPlace(const std::string& temporary, const std::string& targetPath) {
  int moved = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, targetPath.c_str(), RENAME_NOREPLACE);
  if (moved != 0 && errno == EINVAL) moved = std::rename(temporary.c_str(), targetPath.c_str());  // not supported there
  return moved == 0;
}

bool WriteCacheFile(const std::string& targetPath, std::string_view bytes) {
  std::string temporary;
  if (!ReserveCacheTemporary(targetPath, temporary)) return false;
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool saved = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close comes first in the condition, so it runs after a short write too, and its own
  // failure counts as unsaved.
  if (file) saved = std::fclose(file) == 0 && saved;
  if (saved && MoveCacheTemporaryIntoPlace(temporary, targetPath)) return true;
  ::unlink(temporary.c_str());
  return ::access(targetPath.c_str(), F_OK) == 0;
}

}  // namespace velto

/*
 * Ties the files of the thumbnail folder to photos through the 20-character stem that begins their
 * names. A stem is cut from a photo's listing name or parsed back out of a file name, and it is
 * the key by which a photo's files are removed. Listing and removal go straight to the file system
 * and keep no state between calls, so files may come and go meanwhile.
 */
#include "gallery/ThumbnailCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "gallery/PhotoThumbnailName.h"
#include "gallery/SizedPhotoClass.h"
#include "gallery/VideoDuration.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// "20071203141509_41234": fourteen digits, "_", five digits.
constexpr std::size_t kStemLength = 20;

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  // Empty text fails, so a name ending in "_w.jpg" with no box number yields no stem.
  return !text.empty();
}

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Counts bytes only after a successful unlink; a missing file, a folder or a symbolic link gives 0
// and stays untouched.
std::uint64_t RemoveFile(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return ::unlink(path.c_str()) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

}  // namespace

std::string ThumbnailStem(const DirectoryEntry& photo) { return PhotoThumbnailName(photo).substr(0, kStemLength); }

bool IsUnfinishedCacheName(std::string_view name) {
  return name.ends_with(".part") || name.find(".tmp.") != std::string_view::npos;
}

std::string StemOfCacheName(std::string_view name) {
  if (name.size() <= kStemLength + 1 || IsUnfinishedCacheName(name)) return "";
  const std::string_view stem = name.substr(0, kStemLength);
  if (stem[14] != '_' || !AllDigits(stem.substr(0, 14)) || !AllDigits(stem.substr(15)) || name[kStemLength] != '_')
    return "";
  std::string_view rest = name.substr(kStemLength + 1);
  if (rest.ends_with(".duration")) rest.remove_suffix(9);
  if (rest == "1.jpg") return std::string(stem);
  // For "w480.jpg", 8 characters less 5 leaves the 3 digits "480"; any number passes, not just the
  // known boxes.
  if (rest.starts_with('w') && rest.ends_with(".jpg") && AllDigits(rest.substr(1, rest.size() - 5)))
    return std::string(stem);
  return "";
}

std::vector<CacheFile> ListCacheFolder(const std::string& folder) {
  std::vector<CacheFile> files;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return files;
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0)))
      continue;
    struct stat status {};
    // A file deleted since readdir returned it fails here and is skipped; links are not followed.
    if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) continue;
    CacheFile file;
    file.name = entry->d_name;
    file.bytes = static_cast<std::uint64_t>(status.st_size);
    file.writtenNs = Nanoseconds(status.st_mtim);
    file.lastUseNs = std::max(file.writtenNs, Nanoseconds(status.st_atim));
    files.push_back(std::move(file));
  }
  ::closedir(dir);
  return files;
}

std::uint64_t RemoveStemFiles(const std::string& folder, const std::string& stem) {
  std::vector<std::string> names{stem + "_1.jpg"};
  for (int box : kTileBoxes) names.push_back(stem + "_w" + std::to_string(box) + ".jpg");
  // Steps 256 to 4096 give 16 names, 20 with the listing's and the three tiles'. The folder is not
  // searched, so a size class missing here would keep its files.
  for (int box = kScreenStep; box <= kScreenMax; box += kScreenStep)
    names.push_back(stem + "_w" + std::to_string(box) + ".jpg");
  std::uint64_t freed = 0;
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    freed += RemoveFile(path);
    freed += RemoveFile(DurationSidecarPath(path));
  }
  return freed;
}

}  // namespace velto

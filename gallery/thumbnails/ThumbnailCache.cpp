#include "gallery/thumbnails/ThumbnailCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "gallery/media/video/VideoDuration.h"
#include "gallery/thumbnails/PhotoThumbnailName.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "platform/AtomicFile.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// "20071203141509_41234": fourteen digits, "_", five digits.
constexpr std::size_t kListingStemLength = 20;

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return !text.empty();
}

bool IsListingStem(std::string_view stem) {
  return stem.size() == kListingStemLength && stem[14] == '_' && AllDigits(stem.substr(0, 14)) &&
         AllDigits(stem.substr(15));
}

bool IsSizedStem(std::string_view stem) {
  return stem.size() == kSizedStemDigits && stem.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// "w480.jpg"
bool IsBoxEnding(std::string_view ending) {
  if (!ending.starts_with('w') || !ending.ends_with(".jpg")) return false;
  const std::string_view box = ending.substr(1, ending.size() - 5);
  return AllDigits(box) && box[0] != '0';
}

// A finished name as its stem and the rest after "_", a poster's duration
// taken as its poster.
struct NameParts {
  std::string_view stem;
  std::string_view ending;
};

NameParts SplitCacheName(std::string_view name) {
  if (name.ends_with(kDurationSuffix)) name.remove_suffix(kDurationSuffix.size());
  const std::size_t cut = name.rfind('_');
  if (cut == std::string_view::npos) return {};
  return {name.substr(0, cut), name.substr(cut + 1)};
}

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

std::uint64_t RemoveFile(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return ::unlink(path.c_str()) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

}  // namespace

PhotoStems StemsOf(const std::string& photoPath, const DirectoryEntry& photo) {
  return {PhotoThumbnailName(photo).substr(0, kListingStemLength), SizedPhotoStem(photoPath, photo)};
}

std::string StemOfCacheName(std::string_view name) {
  const NameParts parts = SplitCacheName(name);
  if (IsListingStem(parts.stem) && parts.ending == "1.jpg") return std::string(parts.stem);
  if (IsSizedStem(parts.stem) && IsBoxEnding(parts.ending)) return std::string(parts.stem);
  return "";
}

bool IsRetiredCacheName(std::string_view name) {
  const NameParts parts = SplitCacheName(name);
  return IsListingStem(parts.stem) && IsBoxEnding(parts.ending);
}

bool IsUnfinishedCacheName(std::string_view name) {
  const std::string_view target = TargetOfNewFileTemporary(name);
  return !target.empty() && (!StemOfCacheName(target).empty() || IsRetiredCacheName(target));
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
  std::vector<std::string> names;
  if (IsListingStem(stem)) names.push_back(stem + "_1.jpg");
  if (IsSizedStem(stem)) {
    for (int box : SizedBoxes()) names.push_back(SizedNameOfStem(stem, box));
  }
  std::uint64_t freed = 0;
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    freed += RemoveFile(path);
    freed += RemoveFile(DurationSidecarPath(path));
  }
  return freed;
}

}  // namespace velto

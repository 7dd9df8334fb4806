/*
 * Recognises the cache's file names and lists, moves and removes the files that bear them. Names
 * are judged by form alone: they are split at the last underscore, then the stem and the ending
 * are checked separately. The listing, retired, flat sized and sharded forms are told apart this
 * way, and a name of no known form gives an empty stem or false. ListCacheFolder returns regular
 * files of whatever name, so its caller has to sort them with these checks before touching one.
 */
#include "gallery/thumbnails/ThumbnailCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "gallery/media/video/VideoDuration.h"
#include "gallery/thumbnails/EnsureFolder.h"
#include "gallery/thumbnails/PhotoThumbnailName.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "platform/AtomicFile.h"
#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// "20071203141509_41234": fourteen digits, "_", five digits.
constexpr std::size_t kListingStemLength = 20;

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  // Empty text is refused, which lets IsBoxEnding look at the first digit afterwards.
  return !text.empty();
}

bool IsListingStem(std::string_view stem) {
  // The length is checked first, so that index 14 and both substrings lie within the text.
  return stem.size() == kListingStemLength && stem[14] == '_' && AllDigits(stem.substr(0, 14)) &&
         AllDigits(stem.substr(15));
}

// True for empty text as well; both callers check the length beforehand.
bool IsHex(std::string_view text) { return text.find_first_not_of("0123456789abcdef") == std::string_view::npos; }

bool IsSizedStem(std::string_view stem) { return stem.size() == kSizedStemDigits && IsHex(stem); }

bool IsShardName(std::string_view name) { return name.size() == kShardDigits && IsHex(name); }

// "w480.jpg"
bool IsBoxEnding(std::string_view ending) {
  if (!ending.starts_with('w') || !ending.ends_with(".jpg")) return false;
  // Five characters go: the "w" and ".jpg". "w480.jpg" leaves "480", and "w.jpg" leaves nothing,
  // which AllDigits refuses.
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
  // The last underscore is the one to cut at, because a listing stem has one of its own:
  // "20071203141509_41234_1.jpg" splits into "20071203141509_41234" and "1.jpg".
  const std::size_t cut = name.rfind('_');
  if (cut == std::string_view::npos) return {};
  return {name.substr(0, cut), name.substr(cut + 1)};
}

// A sized name without its sub-folder.
bool IsFlatSizedName(std::string_view name) {
  const NameParts parts = SplitCacheName(name);
  return IsSizedStem(parts.stem) && IsBoxEnding(parts.ending);
}

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Returns the bytes of a file really removed, and 0 when it is absent, not a regular file or
// cannot be unlinked, so callers can add up results without checking. lstat keeps a symbolic link
// from being taken for its target.
std::uint64_t RemoveFile(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return ::unlink(path.c_str()) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

// The regular files of an open folder, named below prefix, and those of
// its sub-folders of sized files where withShards; takes the descriptor.
void ListFiles(int fd, const std::string& prefix, bool withShards, std::vector<CacheFile>& files) {
  // From here the stream owns the descriptor and closedir closes it; only when fdopendir fails
  // must it be closed by hand.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // ".", ".." and nothing the cache names
    struct stat status {};
    // A file that vanished since readdir is skipped, and links are not followed, so they count
    // neither as files nor as folders.
    if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      if (!withShards || !IsShardName(entry->d_name)) continue;
      const int shard = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Passing false stops the descent after one level, as sub-folders hold no further ones.
      if (shard >= 0) ListFiles(shard, std::string(entry->d_name) + "/", false, files);
      continue;
    }
    if (!S_ISREG(status.st_mode)) continue;
    CacheFile file;
    file.name = prefix + entry->d_name;
    file.bytes = static_cast<std::uint64_t>(status.st_size);
    file.writtenNs = Nanoseconds(status.st_mtim);
    // Many mounts update access times rarely or not at all, so the later of the two times is
    // taken; eviction sorts by it.
    file.lastUseNs = std::max(file.writtenNs, Nanoseconds(status.st_atim));
    files.push_back(std::move(file));
  }
  ::closedir(dir);
}

}  // namespace

PhotoStems StemsOf(const std::string& photoPath, const DirectoryEntry& photo) {
  // The first 20 characters drop the "_1.jpg" and leave the form that StemOfCacheName gives back
  // for the same file.
  return {PhotoThumbnailName(photo).substr(0, kListingStemLength), SizedPhotoStem(photoPath, photo)};
}

std::string StemOfCacheName(std::string_view name) {
  const std::size_t slash = name.find('/');
  if (slash == std::string_view::npos) {
    const NameParts parts = SplitCacheName(name);
    return IsListingStem(parts.stem) && parts.ending == "1.jpg" ? std::string(parts.stem) : "";
  }
  const std::string_view shard = name.substr(0, slash);
  const std::string_view file = name.substr(slash + 1);
  if (!IsFlatSizedName(file)) return "";
  const std::string_view stem = SplitCacheName(file).stem;
  // The folder must be the stem's own first two digits: a stem starting "3f" is accepted under
  // "3f/" and refused under "aa/". The length check rules out an empty or one-digit folder, which
  // would also pass as a prefix.
  return stem.starts_with(shard) && shard.size() == kShardDigits ? std::string(stem) : "";
}

std::string ShardedCacheName(std::string_view name) {
  if (name.find('/') != std::string_view::npos || !IsFlatSizedName(name)) return "";
  return std::string(name.substr(0, kShardDigits)) + "/" + std::string(name);
}

bool MoveIntoShard(const std::string& folder, const std::string& flatName, const std::string& shardedName) {
  const std::string flat = JoinPath(folder, flatName);
  const std::string sharded = JoinPath(folder, shardedName);
  if (!EnsureFolder(FolderOf(sharded))) return false;
  if (MoveNewFileIntoPlace(flat, sharded)) return true;
  // The move also fails when the sharded file is already there; then the flat copy is a spare and
  // is deleted. Without a sharded file the flat one stays.
  if (!FileExists(sharded)) return false;
  ::unlink(flat.c_str());
  return true;
}

bool MoveFlatFileIn(const std::string& folder, const std::string& shardedName) {
  const std::size_t slash = shardedName.find('/');
  if (slash == std::string::npos) return false;
  const std::string flatName = shardedName.substr(slash + 1);
  if (!FileExists(JoinPath(folder, flatName))) return false;
  // The duration first: a poster in place always has its own beside it.
  const std::string flatDuration = DurationSidecarPath(flatName);
  if (FileExists(JoinPath(folder, flatDuration))) MoveIntoShard(folder, flatDuration, DurationSidecarPath(shardedName));
  return MoveIntoShard(folder, flatName, shardedName);
}

bool IsRetiredCacheName(std::string_view name) {
  const NameParts parts = SplitCacheName(name);
  // The listing stem with a box ending, such as "20071203141509_41234_w480.jpg"; the current
  // listing form ends in "_1.jpg" and does not match.
  return IsListingStem(parts.stem) && IsBoxEnding(parts.ending);
}

bool IsUnfinishedCacheName(std::string_view name) {
  const std::string_view target = TargetOfNewFileTemporary(name);
  // The target within must itself be a name of the cache, current, retired or flat, so temporaries
  // of other files in the folder are not claimed.
  return !target.empty() &&
         (!StemOfCacheName(target).empty() || IsRetiredCacheName(target) || !ShardedCacheName(target).empty());
}

std::vector<CacheFile> ListCacheFolder(const std::string& folder) {
  std::vector<CacheFile> files;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened gives an empty list, the same as an empty folder.
  if (fd >= 0) ListFiles(fd, "", true, files);
  return files;
}

std::uint64_t RemoveStemFiles(const std::string& folder, const std::string& stem) {
  std::vector<std::string> names;
  // The stem's form decides which names to try, and the lengths of 20 and 32 exclude each other. A
  // sized stem gives 19 names, three tiles and 16 screen steps, so no folder has to be listed; a
  // stem of neither form removes nothing.
  if (IsListingStem(stem)) names.push_back(stem + "_1.jpg");
  if (IsSizedStem(stem)) {
    for (int box : SizedBoxes()) names.push_back(SizedNameOfStem(stem, box));
  }
  std::uint64_t freed = 0;
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    freed += RemoveFile(path);
    // Each name is tried with its duration file too, since a poster's duration lies beside it and
    // would otherwise be left behind.
    freed += RemoveFile(DurationSidecarPath(path));
  }
  return freed;
}

}  // namespace velto

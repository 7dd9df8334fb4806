/*
 * Reads whole files, and writes files by filling a temporary beside the target and renaming it, so
 * the target's name does not show half-written content. The temporary shares the target's folder
 * because a rename cannot cross file systems. ReplaceFileAtomically puts new content over an old
 * file and syncs it to disk; WriteNewFile is for a target that should not exist yet. The latter's
 * steps can also be used singly: reserve a name, write to it, move it into place.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/FullPath.h"

namespace velto {

namespace {

class ScopedFd {
 public:
  explicit ScopedFd(int fd) : m_fd(fd) {}
  ~ScopedFd() { Close(); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int Get() const { return m_fd; }
  // The descriptor is forgotten before close, so the destructor cannot close the same number again
  // after another thread has been given it. With nothing open it returns true.
  bool Close() {
    int fd = m_fd;
    m_fd = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int m_fd;
};

// A write may take only part of the bytes, so it goes on from what is done; a signal's
// interruption is retried.
bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t written = write(fd, content.data() + done, content.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// A new, unique file beside the target. O_EXCL keeps two writers (threads or
// processes) from sharing one temporary file.
int CreateTemporary(const std::string& path, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken, such as a leftover of an earlier process with the same id, is
    // worth the next number; other errors would repeat.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

constexpr std::string_view kNewFileSuffix = ".part";
// mkstemps puts letters and digits in place of the six X.
constexpr std::string_view kNewFileUnique = ".XXXXXX";

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content) {
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; the check for a regular
  // file then refuses it.
  ScopedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) return false;
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  content.clear();
  char buffer[8192];
  for (;;) {
    ssize_t got = read(fd.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
  struct stat old {};
  bool hadFile = stat(path.c_str(), &old) == 0;

  std::string tempPath;
  ScopedFd fd(CreateTemporary(path, tempPath));
  if (fd.Get() < 0) return false;
  // The old file's permission bits are copied, since the rename brings in a new inode. The fsync
  // comes before the rename, so that after a crash the name does not lead to content that never
  // reached the disk.
  bool written = WriteAll(fd.Get(), content) && (!hadFile || fchmod(fd.Get(), old.st_mode & 07777) == 0) &&
                 fsync(fd.Get()) == 0;
  if (!fd.Close() || !written || rename(tempPath.c_str(), path.c_str()) != 0) {
    // unlink may change errno, and the caller should see the first error.
    int err = errno;
    unlink(tempPath.c_str());
    errno = err;
    return false;
  }

  // The rename itself lasts through a crash only once the folder is synced. False from here on
  // still leaves the new content in place.
  ScopedFd folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.Get() >= 0 && fsync(folder.Get()) == 0;
}

bool ReserveNewFileTemporary(const std::string& targetPath, std::string& temporary) {
  std::string pattern = targetPath;
  pattern.append(kNewFileUnique).append(kNewFileSuffix);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemps(name.data(), static_cast<int>(kNewFileSuffix.size()));
  if (fd < 0) return false;
  ::close(fd);
  temporary.assign(name.data());
  return true;
}

// Undoes the naming of ReserveNewFileTemporary: "a.jpg.Ab12Cd.part" gives "a.jpg", and a name of
// another shape gives an empty view. The result points into the caller's characters.
std::string_view TargetOfNewFileTemporary(std::string_view name) {
  if (name.size() <= kNewFileUnique.size() + kNewFileSuffix.size() || !name.ends_with(kNewFileSuffix)) return {};
  name.remove_suffix(kNewFileSuffix.size());
  const std::string_view unique = name.substr(name.size() - kNewFileUnique.size());
  if (unique[0] != '.') return {};
  for (char c : unique.substr(1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  }
  name.remove_suffix(kNewFileUnique.size());
  return name;
}

bool MoveNewFileIntoPlace(const std::string& temporary, const std::string& targetPath) {
  int moved = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, targetPath.c_str(), RENAME_NOREPLACE);
  if (moved != 0 && errno == EINVAL) moved = std::rename(temporary.c_str(), targetPath.c_str());  // not supported there
  return moved == 0;
}

bool WriteNewFile(const std::string& targetPath, std::string_view bytes) {
  std::string temporary;
  if (!ReserveNewFileTemporary(targetPath, temporary)) return false;
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool saved = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file) saved = std::fclose(file) == 0 && saved;
  if (saved && MoveNewFileIntoPlace(temporary, targetPath)) return true;
  ::unlink(temporary.c_str());
  // True also when the target exists although the move failed, for instance because another writer
  // was first; its content is then that writer's, not these bytes.
  return ::access(targetPath.c_str(), F_OK) == 0;
}

}  // namespace velto

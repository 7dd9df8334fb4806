#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string_view>
#include <utility>

namespace velto {

CFile& CFile::operator=(CFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    m_nOffset = other.m_nOffset;
    m_identity = other.m_identity;
    m_nLinks = other.m_nLinks;
    m_strRealPath = std::move(other.m_strRealPath);
    m_pOwner = std::move(other.m_pOwner);
    other.m_fd = -1;
    other.m_nOffset = 0;
    other.m_pOwner.reset();
  }
  return *this;
}

bool CFile::OpenForRead(const std::string& path) {
  Close();
  // O_NONBLOCK so that opening a FIFO returns at once instead of waiting
  // for a writer; anything but a regular file is then refused.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
    return false;
  }
  // O_NONBLOCK stays: it does not change reads of a regular file, and
  // clearing it would cost two more system calls for every file answered.
  m_fd = fd;
  m_identity = {.device = static_cast<std::uint64_t>(info.st_dev),
                .inode = static_cast<std::uint64_t>(info.st_ino),
                .size = static_cast<std::int64_t>(info.st_size),
                .writeSeconds = info.st_mtim.tv_sec,
                .writeNanoseconds = info.st_mtim.tv_nsec,
                .changeSeconds = info.st_ctim.tv_sec,
                .changeNanoseconds = info.st_ctim.tv_nsec};
  m_nLinks = static_cast<unsigned>(info.st_nlink);
  return true;
}

bool CFile::ResolveRealPath() {
  m_strRealPath.clear();
  if (m_fd < 0 || m_pOwner) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", m_fd);
  char target[PATH_MAX];
  ssize_t length = readlink(link, target, sizeof target);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof target) || target[0] != '/') return false;
  m_strRealPath.assign(target, static_cast<std::size_t>(length));
  // A file removed since its open is named where it was, with this mark.
  constexpr std::string_view kDeleted = " (deleted)";
  if (m_strRealPath.ends_with(kDeleted)) m_strRealPath.resize(m_strRealPath.size() - kDeleted.size());
  return true;
}

bool CFile::Share(std::shared_ptr<const CFile> owner) {
  Close();
  if (!owner || !owner->IsOpen()) {
    errno = EBADF;
    return false;
  }
  m_fd = owner->m_fd;
  m_identity = owner->m_identity;
  m_nLinks = owner->m_nLinks;
  m_pOwner = std::move(owner);
  return true;
}

void CFile::Close() {
  if (m_pOwner) {
    m_pOwner.reset();
  } else if (m_fd >= 0) {
    close(m_fd);
  }
  m_fd = -1;
  m_nOffset = 0;
  m_nLinks = 0;
  m_strRealPath.clear();
}

std::int64_t CFile::Read(void* buffer, std::int64_t count) {
  if (m_fd < 0 || count < 0) {
    errno = EBADF;
    return -1;
  }
  for (;;) {
    ssize_t got = pread(m_fd, buffer, static_cast<std::size_t>(count), static_cast<off_t>(m_nOffset));
    if (got >= 0) {
      m_nOffset += got;
      return got;
    }
    if (errno != EINTR) return -1;
  }
}

bool CFile::Seek(std::int64_t offset) {
  if (m_fd < 0 || offset < 0) {
    errno = m_fd < 0 ? EBADF : EINVAL;
    return false;
  }
  m_nOffset = offset;
  return true;
}

bool CFile::WriteTime(std::time_t& out) const {
  if (m_fd < 0) return false;
  out = static_cast<std::time_t>(m_identity.writeSeconds);
  return true;
}

}  // namespace velto

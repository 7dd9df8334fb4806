#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velto {

CFile& CFile::operator=(CFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    m_nSize = other.m_nSize;
    m_writeTime = other.m_writeTime;
    other.m_fd = -1;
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
  m_nSize = info.st_size;
  m_writeTime = info.st_mtime;
  return true;
}

void CFile::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

std::int64_t CFile::Read(void* buffer, std::int64_t count) {
  if (m_fd < 0 || count < 0) {
    errno = EBADF;
    return -1;
  }
  for (;;) {
    ssize_t got = read(m_fd, buffer, static_cast<std::size_t>(count));
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool CFile::Seek(std::int64_t offset) {
  return m_fd >= 0 && offset >= 0 && lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool CFile::WriteTime(std::time_t& out) const {
  if (m_fd < 0) return false;
  out = m_writeTime;
  return true;
}

}  // namespace velto

/*
 * Holds one open descriptor on a photo together with a stamp of the file taken at opening, so that
 * readers can tell whether the file changed under them. Open must succeed first; until then the
 * reads give nothing and Unchanged answers false. Reads go through pread at explicit offsets, so
 * they do not disturb one another.
 */
#include "gallery/media/PhotoFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velto {

namespace {

// Device and inode tell which file it is, size and write time whether its contents were touched.
FileStamp StampOf(const struct stat& facts) {
  FileStamp stamp;
  stamp.device = static_cast<std::int64_t>(facts.st_dev);
  stamp.inode = static_cast<std::int64_t>(facts.st_ino);
  stamp.size = static_cast<std::int64_t>(facts.st_size);
  stamp.writeNanoseconds = static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec;
  return stamp;
}

// Whole reads at an offset: the descriptor's position is never shared.
bool ReadAt(int fd, unsigned char* into, std::size_t count, off_t offset, std::size_t& got) {
  got = 0;
  while (got < count) {
    ssize_t n = ::pread(fd, into + got, count - got, offset + static_cast<off_t>(got));
    // A signal interrupted the read before any byte came, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // The end of the file is no failure: the caller sees it by got being below count.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

CPhotoFile::~CPhotoFile() {
  if (m_fd >= 0) ::close(m_fd);
}

PhotoRead CPhotoFile::Open(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
  // refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return PhotoRead::Missing;
  struct stat facts {};
  if (::fstat(fd, &facts) != 0) {
    ::close(fd);
    return PhotoRead::Missing;
  }
  if (!S_ISREG(facts.st_mode)) {
    ::close(fd);
    return PhotoRead::NotRegular;
  }
  // A regular file after all: the helpers that read it get it blocking, as
  // a program expects its input.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return PhotoRead::Missing;
  }
  // Set only after every check has passed; the earlier exits close the descriptor themselves.
  m_fd = fd;
  m_stamp = StampOf(facts);
  return PhotoRead::Read;
}

// A file shorter than count gives fewer bytes, a failed read none.
std::vector<unsigned char> CPhotoFile::ReadStart(std::size_t count) const {
  std::vector<unsigned char> start(count);
  std::size_t got = 0;
  if (m_fd < 0 || !ReadAt(m_fd, start.data(), count, 0, got)) got = 0;
  start.resize(got);
  return start;
}

PhotoRead CPhotoFile::ReadAll(std::size_t limit, std::vector<unsigned char>& bytes) const {
  bytes.clear();
  if (m_fd < 0) return PhotoRead::Missing;
  if (m_stamp.size < 0 || static_cast<std::uint64_t>(m_stamp.size) > limit) return PhotoRead::TooLarge;
  const std::size_t size = static_cast<std::size_t>(m_stamp.size);
  // One byte more than the stamp says shows a file that grew meanwhile.
  bytes.resize(size + 1);
  std::size_t got = 0;
  bool read = ReadAt(m_fd, bytes.data(), size + 1, 0, got);
  struct stat facts {};
  // For a stamp of 1000 bytes 1001 are asked for: getting 1001 means it grew, 999 that it shrank.
  // The fresh stamp also catches a rewrite that kept the size.
  if (!read || ::fstat(m_fd, &facts) != 0 || got != size || !(StampOf(facts) == m_stamp)) {
    bytes.clear();
    bytes.shrink_to_fit();
    return PhotoRead::Changed;
  }
  bytes.resize(size);
  return PhotoRead::Read;
}

bool CPhotoFile::Unchanged() const {
  struct stat facts {};
  return m_fd >= 0 && ::fstat(m_fd, &facts) == 0 && StampOf(facts) == m_stamp;
}

}  // namespace velto

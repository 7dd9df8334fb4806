#pragma once
// A photo's bytes, read once into memory so that a decoder never meets a
// file that another program is rewriting meanwhile: the file is opened
// without blocking (a FIFO or device swapped in never hangs the thread),
// only a regular file is read, and the read counts only when the file's
// size and write time are the same after it as before it.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

// What the system tells of a file's content without reading it.
struct FileStamp {
  std::int64_t device = 0;
  std::int64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t writeNanoseconds = 0;  // since the epoch
  bool operator==(const FileStamp&) const = default;
};

enum class PhotoRead {
  Read,
  Missing,     // gone, or not to be opened
  NotRegular,  // a folder, FIFO, device or socket
  TooLarge,    // more bytes than the caller may hold
  Changed,     // written to while it was read, or unreadable
};

class CPhotoFile {
 public:
  CPhotoFile() = default;
  ~CPhotoFile();
  CPhotoFile(const CPhotoFile&) = delete;
  CPhotoFile& operator=(const CPhotoFile&) = delete;

  // Opens and stamps the file; only a regular file is kept open.
  PhotoRead Open(const std::string& path);
  const FileStamp& Stamp() const { return m_stamp; }
  // The first bytes, for telling the format; fewer when the file is shorter.
  std::vector<unsigned char> ReadStart(std::size_t count) const;
  // The whole file, at most limit bytes, as it was when opened.
  PhotoRead ReadAll(std::size_t limit, std::vector<unsigned char>& bytes) const;
  // Whether its size and write time are still those it was opened with.
  bool Unchanged() const;
  // For a helper process that reads the file itself; -1 when not open.
  int Descriptor() const { return m_fd; }

 private:
  int m_fd = -1;
  FileStamp m_stamp;
};

}  // namespace velto

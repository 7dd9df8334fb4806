#pragma once
// An open file descriptor that closes itself. Sizes and offsets are 64-bit.

#include <cstdint>
#include <ctime>
#include <string>

namespace velto {

class CFile {
 public:
  CFile() = default;
  ~CFile() { Close(); }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  CFile(CFile&& other) noexcept
      : m_fd(other.m_fd), m_nSize(other.m_nSize), m_writeTime(other.m_writeTime) {
    other.m_fd = -1;
  }
  CFile& operator=(CFile&& other) noexcept;

  // Opens an existing regular file for reading; refuses anything else
  // (a FIFO would block the thread). Sets errno on failure.
  bool OpenForRead(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }
  void Close();
  // Reads up to count bytes; returns the number read, 0 at the end, -1 on error.
  std::int64_t Read(void* buffer, std::int64_t count);
  bool Seek(std::int64_t offset);
  // Size and last write time as the open found them, so that a reader of
  // a growing file keeps to the length it announced; -1 / false when closed.
  std::int64_t Size() const { return m_fd >= 0 ? m_nSize : -1; }
  bool WriteTime(std::time_t& out) const;
  int Fd() const { return m_fd; }

 private:
  int m_fd = -1;
  std::int64_t m_nSize = -1;
  std::time_t m_writeTime = 0;
};

}  // namespace velto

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
  CFile(CFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  CFile& operator=(CFile&& other) noexcept;

  // Opens an existing regular file for reading; refuses anything else
  // (a FIFO would block the thread). Sets errno on failure.
  bool OpenForRead(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }
  void Close();
  // Reads up to count bytes; returns the number read, 0 at the end, -1 on error.
  std::int64_t Read(void* buffer, std::int64_t count);
  bool Seek(std::int64_t offset);
  std::int64_t Size() const;             // -1 when unknown
  bool WriteTime(std::time_t& out) const;  // last write time
  int Fd() const { return m_fd; }

 private:
  int m_fd = -1;
};

}  // namespace velto

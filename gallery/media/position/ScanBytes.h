#pragma once
// The bytes a format scan reads: an open file, read where it is asked and
// never past its end, or bytes held in memory. Numbers are read in either
// byte order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

class CScanBytes {
 public:
  // A file by its descriptor, of size bytes (as its open found it).
  CScanBytes(int fd, std::int64_t size) : m_fd(fd), m_nSize(size < 0 ? 0 : size) {}
  explicit CScanBytes(std::string_view bytes)
      : m_memory(bytes), m_nSize(static_cast<std::int64_t>(bytes.size())) {}

  std::int64_t Size() const { return m_nSize; }
  // Exactly count bytes from offset into out; false (out empty) when they
  // are not all there.
  bool Read(std::int64_t offset, std::size_t count, std::string& out) const;

 private:
  int m_fd = -1;
  std::string_view m_memory;
  std::int64_t m_nSize = 0;
};

std::uint16_t Get16(std::string_view bytes, std::size_t at, bool bigEndian);
std::uint32_t Get32(std::string_view bytes, std::size_t at, bool bigEndian);
std::uint64_t Get64(std::string_view bytes, std::size_t at, bool bigEndian);

}  // namespace velto

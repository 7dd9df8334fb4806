/*
 * Fetches exact runs of bytes from a descriptor or from memory, and builds integers from bytes in
 * either order. The Get functions check no bounds, so their caller must first make sure that the
 * bytes are there.
 */
#include "gallery/media/position/ScanBytes.h"

#include <unistd.h>

#include <cerrno>

namespace velto {

bool CScanBytes::Read(std::int64_t offset, std::size_t count, std::string& out) const {
  out.clear();
  // Compared by subtraction, as offset plus count could overflow: with size 100 and offset 90, a
  // count of 10 passes and 11 fails.
  if (offset < 0 || offset > m_nSize || static_cast<std::int64_t>(count) > m_nSize - offset) return false;
  if (m_fd < 0) {
    out.assign(m_memory.substr(static_cast<std::size_t>(offset), count));
    return true;
  }
  out.resize(count);
  std::size_t done = 0;
  while (done < count) {
    // pread leaves the descriptor's own position alone and may return fewer bytes than asked,
    // hence the loop.
    ssize_t got = pread(m_fd, out.data() + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      out.clear();
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::uint16_t Get16(std::string_view bytes, std::size_t at, bool bigEndian) {
  const auto b0 = static_cast<unsigned char>(bytes[at]), b1 = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::uint16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
}

std::uint32_t Get32(std::string_view bytes, std::size_t at, bool bigEndian) {
  // In little-endian order the high half comes last: 05 00 00 00 gives high 0 and low 5.
  const std::uint32_t high = Get16(bytes, at + (bigEndian ? 0 : 2), bigEndian);
  const std::uint32_t low = Get16(bytes, at + (bigEndian ? 2 : 0), bigEndian);
  return (high << 16) | low;
}

std::uint64_t Get64(std::string_view bytes, std::size_t at, bool bigEndian) {
  const std::uint64_t high = Get32(bytes, at + (bigEndian ? 0 : 4), bigEndian);
  const std::uint64_t low = Get32(bytes, at + (bigEndian ? 4 : 0), bigEndian);
  return (high << 32) | low;
}

}  // namespace velto

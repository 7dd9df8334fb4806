#include "gallery/finding/NameChecksum.h"

namespace velto {

std::uint16_t NameChecksum(const char* bytes, std::size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < length; i += 2) sum += p[i] | (static_cast<std::uint32_t>(p[i + 1]) << 8);
  if (i < length) sum += p[i];
  // Two folds: the first may carry once more.
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

}  // namespace velto

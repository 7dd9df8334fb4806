#pragma once
// The 16-bit Internet checksum (RFC 1071) of a name's bytes, written "%05d"
// in thumbnail file names and tag keys.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velto {

std::uint16_t NameChecksum(const char* bytes, std::size_t length);
inline std::uint16_t NameChecksum(std::string_view name) { return NameChecksum(name.data(), name.size()); }

}  // namespace velto

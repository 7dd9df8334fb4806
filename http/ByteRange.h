#pragma once
// The part of a file that a Range header asks for: one range of bytes, a
// suffix ("-N") or an open end ("N-"); ranges that overlap or touch count
// as one. Several apart, a form that cannot be read, or another unit get
// the whole file, as a server may answer them.

#include <cstdint>
#include <string_view>

namespace velto {

struct ByteRangeAnswer {
  enum class Kind { kWhole, kPart, kUnsatisfiable };
  Kind kind = Kind::kWhole;
  std::int64_t first = 0;  // kPart: the first and last byte sent
  std::int64_t last = -1;
};

// header: the Range value, lower-cased; size: the file's.
ByteRangeAnswer ResolveByteRange(std::string_view header, std::int64_t size);

}  // namespace velto

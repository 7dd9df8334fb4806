#pragma once
// A video's length as a tile shows it: "0:07", "12:34", "1:02:03".

#include <cstdint>
#include <string>

namespace velto {

// Empty when the length is unknown (negative).
std::string DurationText(std::int64_t milliseconds);

}  // namespace velto

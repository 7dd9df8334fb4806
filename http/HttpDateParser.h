#pragma once
// Reading the dates that browsers send in If-Modified-Since.

#include <ctime>
#include <string>

namespace velto {

// Parses a lower-cased date in one of the three forms: the C library's
// asctime form ('sun nov  6 08:49:37 1994'), RFC 1123
// ('sun, 06 nov 1994 08:49:37 gmt') and RFC 850
// ('sunday, 06-nov-94 08:49:37 gmt'). Fields are read at fixed positions.
bool ParseHttpDate(const std::string& text, std::time_t& out);

}  // namespace velto

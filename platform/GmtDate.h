#pragma once
// The one date format of the web side: "Sun, 06 Nov 1994 08:49:37 GMT",
// used by HTTP Date headers and cookie expiry dates alike.

#include <ctime>
#include <string>

namespace velto {

std::string FormatGmtDate(std::time_t when);
// The same for a file time, or for the current time when none is given.
std::string HttpDate(const std::time_t* time = nullptr);

}  // namespace velto

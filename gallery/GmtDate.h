#pragma once
// The one date format of the web side: "Sun, 06 Nov 1994 08:49:37 GMT",
// used by HTTP Date headers and cookie expiry dates alike.

#include <ctime>
#include <string>

namespace velto {

std::string FormatGmtDate(std::time_t when);

}  // namespace velto

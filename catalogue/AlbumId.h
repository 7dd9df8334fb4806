#pragma once
// Album ids: month, day, hour, minute, second and millisecond of the UTC
// time of creation, "%02d%02d%02d%02d%02d_%05d". Nothing makes them unique:
// two albums made in the same millisecond share one.

#include <chrono>
#include <string>

namespace velto {

std::string NewAlbumId();
std::string NewAlbumId(std::chrono::system_clock::time_point now);

}  // namespace velto

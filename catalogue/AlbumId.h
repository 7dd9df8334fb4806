#pragma once
// Album ids: month, day, hour, minute, second and millisecond of the UTC
// time of creation, "%02d%02d%02d%02d%02d_%05d". The clock alone does not
// make them unique; the catalogue moves a new album to the next free one.

#include <chrono>
#include <string>

namespace velto {

std::string NewAlbumId();
std::string NewAlbumId(std::chrono::system_clock::time_point now);

}  // namespace velto

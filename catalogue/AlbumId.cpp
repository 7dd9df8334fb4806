/*
 * Turns a moment into an album id by splitting it into UTC calendar fields and the milliseconds
 * left over.
 */
#include "catalogue/AlbumId.h"

#include <cstdio>
#include <ctime>

namespace velto {

std::string NewAlbumId() { return NewAlbumId(std::chrono::system_clock::now()); }

std::string NewAlbumId(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  // Rounding down, even before 1970, keeps the remainder within 0 to 999.
  const auto wholeMs = floor<milliseconds>(now);
  const auto wholeSeconds = floor<seconds>(wholeMs);
  const std::time_t utcSeconds = system_clock::to_time_t(wholeSeconds);
  const int millisecond = static_cast<int>((wholeMs - wholeSeconds).count());
  std::tm utc{};
  gmtime_r(&utcSeconds, &utc);
  char text[32];
  // 5 March, 14:07:09.042 UTC gives 0305140709_00042.
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d_%05d", utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                utc.tm_min, utc.tm_sec, millisecond);
  return text;
}

}  // namespace velto

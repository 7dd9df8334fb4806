/*
 * Builds a listing thumbnail's file name from the photo's write time as UTC digits and its name's
 * checksum, padded to five digits: 42 becomes 00042.
 */
#include "gallery/thumbnails/PhotoThumbnailName.h"

#include <cstdio>
#include <ctime>

#include "gallery/finding/NameChecksum.h"

namespace velto {

std::string PhotoThumbnailName(const DirectoryEntry& photo) {
  std::time_t seconds = photo.WriteSeconds();
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char name[64];
  std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d_%05d_1.jpg", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(NameChecksum(photo.name)));
  return name;
}

}  // namespace velto

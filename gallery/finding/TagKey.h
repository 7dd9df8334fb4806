#pragma once
// The key a tag is stored under: the file's place in its album, and its
// name and times, which rows stored before places were kept are found by.

#include <ctime>
#include <string>

#include "catalogue/Catalog.h"
#include "platform/FileInfo.h"

namespace velto {

struct TagKey {
  std::string createKey;  // "%04d%02d%02d%02d%02d%02d", UTC
  std::string modifyKey;  // same form
  std::string nameKey;    // "%05d_2" of the name segment's checksum
  TagPlace place{};       // unknown until the caller sets it
};

// The last "/" and what follows it, after dropping an "http://host" in
// front; empty when no "/" follows the first character.
std::string TagNameSegment(const std::string& address);
// "%04d%02d%02d%02d%02d%02d" of a time in UTC.
std::string TagTimeKey(std::time_t time);
// The creation time is the birth time where the file system records it,
// else the last write time (FileInfo gives it so).
TagKey MakeTagKey(const FileInfo& entry, const std::string& nameSegment);

}  // namespace velto

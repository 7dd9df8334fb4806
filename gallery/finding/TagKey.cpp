/*
 * Makes the name and time parts of a tag's key: an address is cut to its last segment, whose
 * checksum becomes nameKey, and both file times become fourteen-digit text.
 */
#include "gallery/finding/TagKey.h"

#include <cstdio>

#include "gallery/WebAddress.h"
#include "gallery/finding/NameChecksum.h"

namespace velto {

namespace {

constexpr std::size_t kNameSegmentLimit = 250;

}  // namespace

std::string TagNameSegment(const std::string& address) {
  std::string_view path = PathAfterHost(address);
  std::size_t last = path.rfind('/');
  if (last == std::string_view::npos || last == 0) return {};
  return std::string(path.substr(last));
}

std::string TagTimeKey(std::time_t time) {
  std::tm parts{};
  // A time gmtime_r cannot express still gets a key of the usual width.
  if (gmtime_r(&time, &parts) == nullptr) return "00000000000000";
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

TagKey MakeTagKey(const FileInfo& entry, const std::string& nameSegment) {
  TagKey key;
  std::string_view name(nameSegment);
  // Segments alike in their first 250 bytes get the same nameKey, whatever follows.
  name = name.substr(0, kNameSegmentLimit);
  char nameKey[16];
  std::snprintf(nameKey, sizeof nameKey, "%05d_2", static_cast<int>(NameChecksum(name)));
  key.nameKey = nameKey;
  key.createKey = TagTimeKey(entry.creationTime);
  key.modifyKey = TagTimeKey(entry.writeTime);
  return key;
}

}  // namespace velto

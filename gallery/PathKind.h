#pragma once
// What the path mapping found a request path to name. A thumbnail is served
// like an album file but is no file of an album: nothing may delete or tag it.

#include <ostream>

namespace velto {

enum class PathKind {
  kAlbumFolder,  // an album address naming an existing folder
  kAlbumFile,    // an existing file inside an album folder
  kThumbnail,    // below "/thumbnail/", inside the thumbnail folder
  kMusic,        // below "/bgmusic/"
  kOther,        // anything else, an album address naming nothing included
};

// For test messages.
inline std::ostream& operator<<(std::ostream& out, PathKind kind) {
  static constexpr const char* kNames[] = {"album folder", "album file", "thumbnail", "music", "other"};
  return out << kNames[static_cast<int>(kind)];
}

}  // namespace velto

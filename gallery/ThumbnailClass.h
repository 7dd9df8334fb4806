#pragma once
// A size class of thumbnails: the box they fit and the rule that names
// their files in the cache. Classes share the cache folder, so each rule
// must give names no other class gives.

#include <string>

#include "gallery/DirectoryEntry.h"
#include "gallery/PhotoThumbnailName.h"

namespace velto {

struct ThumbnailClass {
  int box = 0;  // both sides of the square, in pixels
  std::string (*name)(const DirectoryEntry& photo) = nullptr;
  // Larger pictures than a listing's are shrunk on load down to the box
  // itself, and a screen's size is computed on the library's threads
  // (ScaleOptions).
  bool shrinkToBox = false;
  bool libraryThreads = false;
};

// Class 0: the folder listing's 48 by 48 pictures.
inline constexpr ThumbnailClass kListingThumbnail{48, PhotoThumbnailName};

}  // namespace velto

#pragma once
// A size class of thumbnails: the box they fit and the rule that names
// their files in the cache. Classes share the cache folder, so each rule
// must give names no other class gives; a name may lead into one
// sub-folder of it, which the maker makes when it writes there.

#include <string>

#include "gallery/DirectoryEntry.h"
#include "gallery/thumbnails/PhotoThumbnailName.h"

namespace velto {

struct ThumbnailClass {
  int box = 0;  // both sides of the square, in pixels
  // The name of the photo's file relative to the cache: photoPath is where
  // it is (not escaped), photo its size and write time.
  std::string (*name)(const std::string& photoPath, const DirectoryEntry& photo) = nullptr;
  // Larger pictures than a listing's are shrunk on load down to the box
  // itself, and a screen's size is computed on the library's threads
  // (ScaleOptions).
  bool shrinkToBox = false;
  bool libraryThreads = false;
};

// The listing's names are made of the write second and the name alone, so
// photos of one name written in the same second share theirs.
inline std::string ListingThumbnailName(const std::string&, const DirectoryEntry& photo) {
  return PhotoThumbnailName(photo);
}

// Class 0: the folder listing's 48 by 48 pictures.
inline constexpr ThumbnailClass kListingThumbnail{48, ListingThumbnailName};

}  // namespace velto

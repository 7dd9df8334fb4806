#pragma once
// The tiles of the phone gallery's grids: a folder or album with its cover
// and counts, a photo with its name and tag. The pictures come in at one,
// two and three times the tile's size, and only as they scroll into view
// (the page's script gives them their sources; without it, noscript does).

#include <cstdint>
#include <string>

#include "gallery/DirectoryEntry.h"
#include "gallery/Site.h"

namespace velto {

struct FolderSummary {
  int photos = 0;
  int videos = 0;
  int folders = 0;
  std::string cover;  // the album address of its cover photo, empty when none
};

// The cover is the photo the owner chose for the folder; else, where the
// media index knows the folder, the first photo taken in it or anywhere
// below it (a year's album of months of days), and its counts take in
// everything below it; else the first photo in name order, or the first
// photo of the first sub-folder that has one.
FolderSummary SummarizeFolder(const CSite& site, const std::string& localPath, const std::string& path);

// The picture of a tile for the photo at the album address.
std::string TilePicture(const std::string& photoPath, const std::string& alt);
std::string FolderTile(const std::string& path, const std::string& name, const std::string& description,
                       const FolderSummary& summary);
// A photo's or video's tile links to its viewer with query ("?sort=5"), so
// that the viewer steps in the grid's order. Its aspect (width / height,
// 0 when unknown) sizes its box in the grid's rows, so that no bars show.
std::string PhotoTile(const std::string& path, const std::string& name, const std::string& tag,
                      const std::string& query = "", double aspect = 0);
// A video's tile: its poster with its length over it, when known.
std::string VideoTile(const std::string& path, const std::string& name, const std::string& tag,
                      std::int64_t durationMs, const std::string& query = "", double aspect = 0);

// The aspect of the photo at the local path from its header, 0 when it
// cannot be read.
double PhotoAspect(const std::string& localPath);

}  // namespace velto

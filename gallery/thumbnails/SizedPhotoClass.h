#pragma once
// The size classes beyond the listing's 48 px box: the gallery tiles at
// one, two and three times their size on screen, and photos sized to a
// screen. Their files are named by a hash of the photo's full path, size
// and write time, then the box, in a sub-folder of the cache named by the
// hash's first two digits ("3f/3f9c...e1_w480.jpg"): no two photos share
// one, no class shares one with another or with the listing's, and no
// folder of the cache holds more than a 256th of its photos' sized files.

#include <optional>
#include <string>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/thumbnails/ThumbnailClass.h"

namespace velto {

// Tiles are at most 240 CSS pixels wide; 3x pays only on phones.
inline constexpr int kTileBoxes[] = {240, 480, 720};
// Screen-sized photos come in steps, so that screens of nearly the same
// size share the cached file; never above 4096 px on the long side.
inline constexpr int kScreenStep = 256;
inline constexpr int kScreenMax = 4096;

// The hex digits that begin a sized photo's names, and those of them that
// name its sub-folder.
inline constexpr std::size_t kSizedStemDigits = 32;
inline constexpr std::size_t kShardDigits = 2;

// The photo's stem: 128 bits of BLAKE2b over its full path, its size and
// its write time (to the 100 ns the entry keeps), in lower-case hex; empty
// when the hash library cannot start. The path is made whole lexically,
// as an album's address is mapped, so every caller names one photo alike.
std::string SizedPhotoStem(const std::string& photoPath, const DirectoryEntry& photo);
// "<shard>/<stem>_w%d.jpg", relative to the cache; empty with an empty stem.
std::string SizedPhotoName(const std::string& photoPath, const DirectoryEntry& photo, int box);
std::string SizedNameOfStem(const std::string& stem, int box);
// The sub-folder of the stem's files: its first kShardDigits digits.
std::string ShardOfStem(const std::string& stem);

// Every box a sized photo's file is made in: tiles and screen steps.
std::vector<int> SizedBoxes();

// The class of a tile box exactly, or of the largest screen step that is
// no larger than longSide; none below the first step.
std::optional<ThumbnailClass> TileClass(int box);
std::optional<ThumbnailClass> ScreenClass(int longSide);

}  // namespace velto

#pragma once
// The size classes beyond the listing's 48 px box: the gallery tiles at
// one, two and three times their size on screen, and photos sized to a
// screen. Each box names its files with its own suffix ("_w480.jpg"), so
// no two classes, the listing's "_1.jpg" included, share a file.

#include <optional>
#include <string>

#include "gallery/DirectoryEntry.h"
#include "gallery/ThumbnailClass.h"

namespace velto {

// Tiles are at most 240 CSS pixels wide; 3x pays only on phones.
inline constexpr int kTileBoxes[] = {240, 480, 720};
// Screen-sized photos come in steps, so that screens of nearly the same
// size share the cached file; never above 4096 px on the long side.
inline constexpr int kScreenStep = 256;
inline constexpr int kScreenMax = 4096;

// "%04d%02d%02d%02d%02d%02d_%05d_w%d.jpg": write time, name checksum, box.
std::string SizedPhotoName(const DirectoryEntry& photo, int box);

// The class of a tile box exactly, or of the largest screen step that is
// no larger than longSide; none below the first step.
std::optional<ThumbnailClass> TileClass(int box);
std::optional<ThumbnailClass> ScreenClass(int longSide);

}  // namespace velto

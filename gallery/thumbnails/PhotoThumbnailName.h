#pragma once
// The name under which a photo's thumbnail is kept: its last write time in
// UTC and the checksum of its name, so a rewritten photo gets a new file.

#include <string>

#include "gallery/DirectoryEntry.h"

namespace velto {

// "%04d%02d%02d%02d%02d%02d_%05d_1.jpg"
std::string PhotoThumbnailName(const DirectoryEntry& photo);

}  // namespace velto

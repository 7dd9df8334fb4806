#pragma once
// The photo the owner chose as the face of an album or one of its folders
// ("Use as album cover" in the viewer), kept in the catalogue by the
// folder's place in its album.

#include <optional>
#include <string>

#include "catalogue/MediaIndex.h"
#include "gallery/Site.h"

namespace velto {

// The chosen photo of the folder at place, reached by the album address
// path and the full path localPath, as an album address; none when none was
// chosen, or the photo is no longer there.
std::optional<std::string> ChosenCover(const CSite& site, const MediaFolder& place, const std::string& path,
                                       const std::string& localPath);

}  // namespace velto

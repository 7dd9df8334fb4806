#pragma once
// Where a tag keeps its photo: the album that holds it and its path inside
// the album's folder, so that two photos of one name and time never share
// a tag, and an album folder that moves keeps its photos' tags.

#include <string>

#include "catalogue/Catalog.h"
#include "catalogue/FolderRecord.h"

namespace velto {

struct CSite;

// The album's part of a place: its id, else its name.
std::string TagAlbumKey(const FolderRecord& album);

// The place of the file at localPath (a full path), reached by the album
// address path ("/Album/sub/name.jpg"); unknown when that album does not
// hold it.
TagPlace TagPlaceOf(const CSite& site, const std::string& path, const std::string& localPath);

}  // namespace velto

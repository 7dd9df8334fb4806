#pragma once
// Where a folder of the disk lies in the media index: its album (id, else
// name, as a tag's place) and its path inside the album's folder.

#include <optional>
#include <string>
#include <vector>

#include "catalogue/MediaIndex.h"

namespace velto {

struct CSite;

// An album's key and its folder's full path, ended by a slash.
struct IndexedAlbum {
  std::string key;
  std::string alias;
  std::string folder;
};

std::vector<IndexedAlbum> IndexedAlbums(const CSite& site);

// Every album folder that holds the folder at localFolder (a full path).
std::vector<MediaFolder> MediaFoldersOf(const std::vector<IndexedAlbum>& albums, const std::string& localFolder);

// The folder the album address path ("/Album/sub") names, reached at
// localFolder; none when that album does not hold it.
std::optional<MediaFolder> MediaFolderOf(const CSite& site, const std::string& path, const std::string& localFolder);

}  // namespace velto

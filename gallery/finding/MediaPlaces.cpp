/*
 * Maps folders on the disk to albums and paths inside them. IndexedAlbums takes the album rows and
 * brings each folder to a full path with a closing slash; the two lookups then compare against
 * that form through Inside. MediaFoldersOf gives every album that holds a folder, MediaFolderOf
 * the one its address names.
 */
#include "gallery/finding/MediaPlaces.h"

#include <string_view>

#include "gallery/Site.h"
#include "gallery/finding/TagPlace.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

std::optional<std::string> Inside(const std::string& albumFolder, const std::string& folder) {
  // A path that cannot be resolved is compared as it was given.
  std::string localFolder = FullPath(folder).value_or(folder);
  while (localFolder.size() > 1 && localFolder.ends_with('/')) localFolder.pop_back();
  if (localFolder + "/" == albumFolder) return std::string();
  // The closing slash of albumFolder is part of the match: for "/p/trip/", the folder
  // "/p/trip/day" gives "day", while "/p/trip2" gives nothing.
  if (localFolder.size() > albumFolder.size() && localFolder.starts_with(albumFolder))
    return localFolder.substr(albumFolder.size());
  return std::nullopt;
}

}  // namespace

std::vector<IndexedAlbum> IndexedAlbums(const CSite& site) {
  std::vector<IndexedAlbum> albums;
  site.albums.Visit([&](const std::vector<FolderRecord>& rows) {
    for (const FolderRecord& row : rows) {
      if (row.f_alias[0] == 0 || row.f_directory[0] == 0) continue;
      std::optional<std::string> folder = FullPath(row.f_directory);
      // An album whose folder cannot be resolved is left out of this list, and so out of both
      // lookups.
      if (!folder) continue;
      if (!folder->ends_with('/')) *folder += '/';
      albums.push_back({TagAlbumKey(row), row.f_alias, *folder});
    }
  });
  return albums;
}

std::vector<MediaFolder> MediaFoldersOf(const std::vector<IndexedAlbum>& albums, const std::string& localFolder) {
  std::vector<MediaFolder> places;
  // Albums may lie inside one another or share a folder, so the search does not stop at the first
  // match.
  for (const IndexedAlbum& album : albums) {
    if (std::optional<std::string> inside = Inside(album.folder, localFolder)) places.push_back({album.key, *inside});
  }
  return places;
}

std::optional<MediaFolder> MediaFolderOf(const CSite& site, const std::string& path, const std::string& localFolder) {
  // The first step of the address names the album, as the path mapping reads it.
  const std::string_view rest = std::string_view(path).substr(path.empty() ? 0 : 1);
  // "/Trip/day" gives "Trip". The alias is compared with letter case exact.
  const std::string_view alias = rest.substr(0, rest.find('/'));
  for (const IndexedAlbum& album : IndexedAlbums(site)) {
    if (alias.empty() || alias != album.alias) continue;
    std::optional<std::string> inside = Inside(album.folder, localFolder);
    // The first album with this alias decides; a later one is not tried when the folder lies
    // outside it.
    if (!inside) return std::nullopt;
    return MediaFolder{album.key, *inside};
  }
  return std::nullopt;
}

}  // namespace velto

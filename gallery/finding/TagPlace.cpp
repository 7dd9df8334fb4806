/*
 * Finds the album by the address's first step, then cuts its folder off the file's full path to
 * get the path inside.
 */
#include "gallery/finding/TagPlace.h"

#include <optional>
#include <string_view>

#include "gallery/Site.h"
#include "platform/FullPath.h"

namespace velto {

std::string TagAlbumKey(const FolderRecord& album) { return album.f_id[0] ? album.f_id : album.f_alias; }

TagPlace TagPlaceOf(const CSite& site, const std::string& path, const std::string& localPath) {
  // The first step of the address names the album, as the path mapping reads it.
  const std::string_view rest = std::string_view(path).substr(path.empty() ? 0 : 1);
  const std::string_view alias = rest.substr(0, rest.find('/'));
  TagPlace place;
  site.albums.Visit([&](const std::vector<FolderRecord>& rows) {
    for (const FolderRecord& row : rows) {
      if (alias.empty() || alias != row.f_alias) continue;
      std::optional<std::string> folder = FullPath(row.f_directory);
      // Without the closing slash, "/photos" would also hold "/photos2/a.jpg"; with it,
      // "/photos/2022/a.jpg" gives "2022/a.jpg".
      if (folder && !folder->ends_with('/')) *folder += '/';
      if (folder && localPath.size() > folder->size() && localPath.starts_with(*folder)) {
        place = {TagAlbumKey(row), localPath.substr(folder->size())};
      }
      // The first album of that name decides, even when its folder does not hold the file.
      return;
    }
  });
  return place;
}

}  // namespace velto

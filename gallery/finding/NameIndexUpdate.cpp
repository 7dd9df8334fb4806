/*
 * Turns the local paths of folders read again, and of folders gone, into album addresses and hands
 * them to the name index in a single Update. Albums are taken one by one, so a folder that two
 * albums hold yields addresses and photos under both.
 */
#include "gallery/finding/NameIndexUpdate.h"

#include "gallery/Site.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/finding/NameIndex.h"

namespace velto {

namespace {

std::string AddressOf(const IndexedAlbum& album, const std::string& inside) {
  return "/" + album.alias + (inside.empty() ? "" : "/" + inside);
}

}  // namespace

void UpdateNames(const CSite& site, const std::vector<ReadFolder>& read, const std::vector<std::string>& goneLocal) {
  // Kept in the media index: the warmer wrote the change there already.
  if (!site.names || site.names->KeptInIndex()) return;
  const std::vector<IndexedAlbum> albums = IndexedAlbums(site);
  std::vector<std::string> folders;
  std::vector<std::string> trees;
  std::vector<NameEntry> added;
  for (const IndexedAlbum& album : albums) {
    // A list of this album alone, so the places found below go with its alias and key.
    const std::vector<IndexedAlbum> one{album};
    for (const ReadFolder& folder : read) {
      for (const MediaFolder& place : MediaFoldersOf(one, folder.local)) {
        const std::string address = AddressOf(album, place.folder);
        // Listed even when the folder holds no photos now, so that those the index still has for
        // it leave.
        folders.push_back(address);
        for (const DirectoryEntry* file : folder.files) {
          if (!IsPhotoEntry(*file)) continue;
          const std::string inside = place.folder.empty() ? file->name : place.folder + "/" + file->name;
          added.push_back(NameEntryOf(address + "/" + file->name, TagPlace{album.key, inside}, *file));
        }
      }
    }
    for (const std::string& gone : goneLocal) {
      for (const MediaFolder& place : MediaFoldersOf(one, gone)) trees.push_back(AddressOf(album, place.folder));
    }
  }
  if (!folders.empty() || !trees.empty()) site.names->Update(folders, trees, std::move(added));
}

}  // namespace velto

/*
 * Keeps the media index in step with folders read from disk. A walk runs from BeginWalk through
 * FolderRead for its folders to EndWalk, which drops the indexed folders missing from m_seen.
 * Between walks, FolderRead and FolderGone can be called alone, since they load the album list
 * themselves when it is empty. A local folder may map to several places in the index, and each is
 * compared and written separately. Failed writes clear m_whole, which stays false until the next
 * BeginWalk.
 */
#include "gallery/thumbnails/MediaIndexWriter.h"

#include <algorithm>
#include <unordered_map>

#include "gallery/Site.h"
#include "gallery/finding/SearchFold.h"
#include "gallery/finding/TagKey.h"
#include "gallery/media/PhotoDetails.h"
#include "gallery/media/PhotoPixelSize.h"
#include "gallery/media/video/VideoDuration.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "platform/FullPath.h"

namespace velto {

void CMediaIndexWriter::BeginWalk() {
  m_albums = IndexedAlbums(m_site);
  m_seen.clear();
  m_whole = true;
}

MediaRow CMediaIndexWriter::RowOf(const std::string& path, const DirectoryEntry& entry) const {
  MediaRow row;
  row.name = entry.name;
  row.size = entry.size;
  row.writeTime = entry.writeTime;
  // The write time stands as the time taken until a readable Exif date replaces it below.
  row.takenSeconds = static_cast<std::int64_t>(entry.WriteSeconds());
  if (IsVideoEntry(entry)) {
    row.kind = MediaKind::Video;
    // Known once the video's tile poster was made.
    if (std::optional<ThumbnailClass> tile = TileClass(kTileBoxes[0]))
      row.durationMs = ReadVideoDuration(JoinPath(m_site.folders.thumbnails, tile->name(path, entry)));
    // A video's row ends here: its head is not searched for photo details and its pixel size is
    // not read.
    return row;
  }
  if (IsPhotoEntry(entry)) {
    row.birthSeconds = static_cast<std::int64_t>(entry.creationTime);
    row.nameKey = MakeTagKey(FileInfo{}, "/" + entry.name).nameKey;
    row.folded = FoldForSearch(entry.name);
  }
  std::string head;
  PhotoDetails details;
  if (ReadPhotoHead(path, head) && ReadPhotoDetails(head, details)) {
    std::int64_t seconds = 0;
    if (ExifDateSeconds(details.dateTaken, seconds)) row.takenSeconds = seconds;
    if (details.hasPosition) row.position = std::make_pair(details.latitude, details.longitude);
  }
  PhotoPixels pixels;
  if (ReadPixelSize(path, pixels)) {
    row.width = pixels.width;
    row.height = pixels.height;
  }
  return row;
}

bool CMediaIndexWriter::FolderRead(const std::string& localFolder, const std::vector<DirectoryEntry>& entries) {
  if (!m_site.media) return false;
  if (m_albums.empty()) m_albums = IndexedAlbums(m_site);
  std::vector<std::string> keep;
  std::vector<std::string> subfolders;
  for (const DirectoryEntry& entry : entries) {
    if (entry.IsDirectory()) {
      // Empty files are left out of keep, so a stored row whose file has shrunk to nothing counts
      // as removed.
      subfolders.push_back(entry.name);
    } else if (entry.size > 0 && IsPhotoOrVideoEntry(entry)) {
      keep.push_back(entry.name);
    }
  }
  // Sorted for the binary searches below, which would miss names in an unsorted list.
  std::sort(keep.begin(), keep.end());
  const std::vector<MediaFolder> places = MediaFoldersOf(m_albums, localFolder);
  // A folder that belongs to no album has nowhere to be stored, so the answer is false.
  bool kept = !places.empty();
  for (const MediaFolder& place : places) {
    // Marked before anything is written, so a failed write does not make EndWalk take the folder
    // for one that is gone.
    m_seen.emplace(place.album, place.folder);
    std::vector<MediaRow> stored;
    const bool known = m_site.media->FolderRows(place, stored) == kCatalogOk;
    // The map points into stored, which must stay unchanged while the map is in use.
    std::unordered_map<std::string, const MediaRow*> byName;
    for (const MediaRow& row : stored) byName.emplace(row.name, &row);
    std::vector<MediaRow> changed;
    for (const DirectoryEntry& entry : entries) {
      if (entry.IsDirectory() || !std::binary_search(keep.begin(), keep.end(), entry.name)) continue;
      auto found = byName.find(entry.name);
      // Size and write time must both match for the stored row to stand; otherwise the file is
      // opened and read again.
      if (found != byName.end() && found->second->size == entry.size && found->second->writeTime == entry.writeTime)
        continue;
      changed.push_back(RowOf(JoinPath(localFolder, entry.name), entry));
    }
    const bool removed = std::any_of(stored.begin(), stored.end(), [&](const MediaRow& row) {
      return !std::binary_search(keep.begin(), keep.end(), row.name);
    });
    // With rows a and b stored and only a on disk unchanged, changed is empty but removed is true,
    // so the write still happens. Rows that could not be read also force one.
    if (known && changed.empty() && !removed) continue;
    if (m_site.media->WriteFolder(place, changed, keep, subfolders) != kCatalogOk) {
      // The loop goes on to the other places, so one failure does not hold back the rest.
      m_whole = false;
      kept = false;
    }
  }
  return kept;
}

bool CMediaIndexWriter::Recall(const std::string& localFolder, std::vector<DirectoryEntry>& files) {
  if (!m_site.media) return false;
  if (m_albums.empty()) m_albums = IndexedAlbums(m_site);
  const std::vector<MediaFolder> places = MediaFoldersOf(m_albums, localFolder);
  // Every album that holds the folder was written the same rows.
  std::vector<MediaRow> rows;
  if (places.empty() || m_site.media->FolderRows(places.front(), rows, true) != kCatalogOk) return false;
  files.reserve(rows.size());
  for (MediaRow& row : rows) {
    DirectoryEntry file;
    file.name = std::move(row.name);
    file.size = row.size;
    file.writeTime = row.writeTime;
    // A birth time of 0 means none was stored, as for videos, and the write time takes its place.
    file.creationTime = row.birthSeconds ? static_cast<std::time_t>(row.birthSeconds) : file.WriteSeconds();
    files.push_back(std::move(file));
  }
  return true;
}

void CMediaIndexWriter::FolderGone(const std::string& localFolder) {
  if (!m_site.media) return;
  if (m_albums.empty()) m_albums = IndexedAlbums(m_site);
  for (const MediaFolder& place : MediaFoldersOf(m_albums, localFolder)) {
    if (m_site.media->DropFolder(place) != kCatalogOk) m_whole = false;
  }
}

void CMediaIndexWriter::EndWalk(bool complete) {
  // After an incomplete walk, a folder not seen may merely be unread, so nothing is dropped.
  if (!m_site.media || !complete) return;
  std::vector<MediaFolder> folders;
  if (m_site.media->Folders(folders) != kCatalogOk) return;
  for (const MediaFolder& folder : folders) {
    if (!m_seen.count({folder.album, folder.folder})) m_site.media->DropFolder(folder);
  }
  m_seen.clear();
}

}  // namespace velto

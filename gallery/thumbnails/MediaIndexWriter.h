#pragma once
// The warmer's hand on the media index: each folder it reads is compared
// with the index's rows, and only files new or rewritten since are read
// (their date taken, pixel size and position) and written, with the rows
// of files gone, in one transaction a folder. So a change in a folder of
// 100,000 photos costs the rows that changed.
//
//   CMediaIndexWriter writer(site);    // site.media; without one it does nothing
//   writer.BeginWalk();                // a full walk: folders not seen again go
//   writer.FolderRead(path, entries);  // every folder read, walk or rescan
//   writer.Recall(path, files);        // what the index holds of it
//   writer.FolderGone(path);
//   writer.EndWalk(complete);

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/finding/MediaPlaces.h"

namespace velto {

struct CSite;

class CMediaIndexWriter {
 public:
  explicit CMediaIndexWriter(const CSite& site) : m_site(site) {}

  void BeginWalk();
  // True when the index holds the folder's files as they were read.
  bool FolderRead(const std::string& localFolder, const std::vector<DirectoryEntry>& entries);
  // The folder's photos and videos as the index holds them: name, size,
  // write time and a photo's birth time.
  bool Recall(const std::string& localFolder, std::vector<DirectoryEntry>& files);
  void FolderGone(const std::string& localFolder);
  // After a walk that read every album (complete), the folders it did not
  // find leave the index; the albums gone from the list with them.
  void EndWalk(bool complete);
  // Every write since the walk began went in.
  bool Whole() const { return m_whole; }

 private:
  MediaRow RowOf(const std::string& path, const DirectoryEntry& entry) const;

  const CSite& m_site;
  std::vector<IndexedAlbum> m_albums;
  std::set<std::pair<std::string, std::string>> m_seen;  // this walk's folders
  bool m_whole = true;
};

}  // namespace velto

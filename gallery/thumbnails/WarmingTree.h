#pragma once
// The album folders as the warmer last read them: each folder's
// sub-folders, every folder watched before it is read, and how many photos
// hold each stem of the cache's names. A stem no photo holds any more is
// handed to released, which takes its files out. A folder's photos and
// videos are handed to whoever reads along (the media index), and read
// back from it when the folder changes; only a folder it could not keep
// is kept here, so memory grows with the folders, not with their photos.
//
//   CWarmingTree tree(watches, &stopping, [&](const std::string& stem) { keeper.RemoveStem(stem); });
//   tree.OnRead(keep, recall);
//   tree.WalkAll(roots, walked, readable);
//   CWarmingTree::Change change = tree.Rescan(folder);

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/thumbnails/StemCounts.h"
#include "gallery/thumbnails/ThumbnailCache.h"
#include "gallery/thumbnails/WarmingWatches.h"
#include "platform/FolderWalk.h"

namespace velto {

class CWarmingTree {
 public:
  // A photo or video by its path.
  using PhotoAt = std::pair<std::string, DirectoryEntry>;
  // Told of every folder read, walked or again, with what it holds; true
  // when it keeps the folder's photos and videos to be recalled.
  using Keep = std::function<bool(const std::string& folder, const std::vector<DirectoryEntry>& entries)>;
  // The photos and videos of a folder it kept, as it kept them; false when
  // it holds none for the folder.
  using Recall = std::function<bool(const std::string& folder, std::vector<DirectoryEntry>& photos)>;

  CWarmingTree(CWarmingWatches& watches, const std::atomic<bool>* stop,
               std::function<void(const std::string& stem)> released)
      : m_watches(watches), m_stop(stop), m_released(std::move(released)) {}

  // Every folder below the roots read anew, those no longer there
  // unwatched; walked: the folders read, in order. readable is false when
  // a root could not be read.
  void WalkAll(const std::vector<std::string>& roots, std::vector<std::string>& walked, bool& readable);
  // One folder again after a change: photos gone or rewritten lose their
  // files, new sub-folders are walked, gone ones dropped. What is new or
  // rewritten comes back, with the sub-folders walked.
  struct Change {
    std::vector<PhotoAt> fresh;
    std::vector<std::string> walked;
    std::vector<std::string> gone;  // folders no longer there, with all below them
  };
  Change Rescan(const std::string& path);
  // The photos of these folders.
  std::vector<PhotoAt> PhotosOf(const std::vector<std::string>& folderPaths) const;
  void OnRead(Keep keep, Recall recall) {
    m_keep = std::move(keep);
    m_recall = std::move(recall);
  }
  bool Holds(const std::string& stem) { return m_stems.Holds(stem); }
  void Clear();

 private:
  struct Folder {
    int depth = 0;
    std::vector<std::string> subfolders;
    // Only when the reader along could not keep them.
    std::optional<std::vector<DirectoryEntry>> photos;
  };

  void Walk(const std::string& path, int depth, std::vector<std::string>& walked, bool& readable);
  // The folder's photos as last read.
  std::vector<DirectoryEntry> LastRead(const std::string& path, const Folder& folder) const;
  // The folders at and below path leave; their photos' stems go to let go.
  void DropTree(const std::string& path, std::vector<std::string>& letGo);
  void Release(const std::vector<std::string>& letGo);

  CWarmingWatches& m_watches;
  const std::atomic<bool>* m_stop;
  std::function<void(const std::string& stem)> m_released;
  Keep m_keep;
  Recall m_recall;
  std::unordered_map<std::string, Folder> m_folders;
  // The folders entered since the last full walk, by what they are: a
  // link back up the tree is one more name, never one more folder.
  CFolderWalk m_walk{m_stop};
  CStemCounts m_stems;
};

}  // namespace velto

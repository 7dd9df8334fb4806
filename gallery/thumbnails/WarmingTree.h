#pragma once
// The album folders as the warmer last read them: each folder's photos and
// videos and its sub-folders, every folder watched before it is read, and
// how many photos hold each stem of the cache's names. A stem no photo
// holds any more is handed to released, which takes its files out.
//
//   CWarmingTree tree(watches, &stopping, [&](const std::string& stem) { keeper.RemoveStem(stem); });
//   tree.WalkAll(roots, walked, readable);
//   CWarmingTree::Change change = tree.Rescan(folder);

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/thumbnails/ThumbnailCache.h"
#include "gallery/thumbnails/WarmingWatches.h"
#include "platform/FolderWalk.h"

namespace velto {

class CWarmingTree {
 public:
  struct Photo {
    DirectoryEntry entry;
    PhotoStems stems;
  };
  // A photo by its path.
  using PhotoAt = std::pair<std::string, const Photo*>;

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
  // Told of every folder read, walked or again, with what it holds.
  void OnRead(std::function<void(const std::string& folder, const std::vector<DirectoryEntry>& entries)> read) {
    m_read = std::move(read);
  }
  bool Holds(const std::string& stem) const { return m_stems.count(stem) != 0; }
  void Clear();

 private:
  struct Folder {
    int depth = 0;
    std::map<std::string, Photo> photos;
    std::vector<std::string> subfolders;
  };

  void Walk(const std::string& path, int depth, std::vector<std::string>& walked, bool& readable);
  void DropTree(const std::string& path);
  void HoldStems(const PhotoStems& held);
  void ReleaseStems(const PhotoStems& held);
  void ReleaseStem(const std::string& stem);

  CWarmingWatches& m_watches;
  const std::atomic<bool>* m_stop;
  std::function<void(const std::string& stem)> m_released;
  std::function<void(const std::string&, const std::vector<DirectoryEntry>&)> m_read;
  std::unordered_map<std::string, Folder> m_folders;
  // The folders entered since the last full walk, by what they are: a
  // link back up the tree is one more name, never one more folder.
  CFolderWalk m_walk{m_stop};
  std::unordered_map<std::string, int> m_stems;
};

}  // namespace velto

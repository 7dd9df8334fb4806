/*
 * Remembers the folders under the album roots and which thumbnail stems their photos hold. WalkAll
 * builds this anew, while Rescan compares one folder with its last read and reports what is fresh,
 * walked or gone; both take in new folders through Walk. Photos stay in memory only when m_keep
 * does not take them, and LastRead gets the others back through m_recall. Throughout a rescan, new
 * stems are held before old ones are released, so a file still wanted is not given up.
 */
#include "gallery/thumbnails/WarmingTree.h"

#include <algorithm>
#include <unordered_set>

#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// An empty file is passed over; once it has content, a rescan finds it as a new photo.
bool IsWarmed(const DirectoryEntry& entry) { return entry.size > 0 && (IsPhotoEntry(entry) || IsVideoEntry(entry)); }

// Both stems are added together, so holding and letting go stay in balance for a photo.
void AddStems(const std::string& folder, const DirectoryEntry& photo, std::vector<std::string>& stems) {
  PhotoStems its = StemsOf(JoinPath(folder, photo.name), photo);
  stems.push_back(std::move(its.listing));
  stems.push_back(std::move(its.sized));
}

// A photo's stems come of its path, size and write time alone.
bool SameFile(const DirectoryEntry& a, const DirectoryEntry& b) {
  // Callers have matched the names within one folder already, so the path needs no comparing.
  return a.size == b.size && a.writeTime == b.writeTime;
}

}  // namespace

void CWarmingTree::WalkAll(const std::vector<std::string>& roots, std::vector<std::string>& walked, bool& readable) {
  std::unordered_map<std::string, Folder> previous;
  previous.swap(m_folders);
  // Cleared without calling m_released: a full walk by itself gives up no file.
  m_stems.Clear();
  m_walk = CFolderWalk(m_stop);
  for (const std::string& root : roots) {
    if (m_stop->load()) return;
    Walk(root, 0, walked, readable);
  }
  for (const auto& [path, folder] : previous) {
    // Only folders not reached again lose their watch: with A and B before, and A and C now, B's
    // goes.
    if (!m_folders.count(path)) m_watches.Remove(path);
  }
}

void CWarmingTree::Walk(const std::string& path, int depth, std::vector<std::string>& walked, bool& readable) {
  // Roots may overlap: with /a and /a/b, the second was already walked as a sub-folder of the
  // first.
  if (m_folders.count(path)) return;
  if (!m_walk.Enter(path, depth)) {
    // Only a root can clear readable; a sub-folder that is refused or cannot be read is just left
    // out.
    if (depth == 0 && !IsDirectory(path)) readable = false;
    return;
  }
  // Watched before it is read, so nothing added meanwhile goes unseen.
  m_watches.Add(path);
  std::vector<DirectoryEntry> entries;
  if (!ReadDirectoryEntries(path, false, entries)) {
    if (depth == 0) readable = false;
    // Both steps taken above are undone, so no watch or walk entry stays behind for a folder the
    // tree does not hold.
    m_watches.Remove(path);
    m_walk.Leave(path);
    return;
  }
  Folder folder;
  folder.depth = depth;
  std::vector<DirectoryEntry> photos;
  std::vector<std::string> stems;
  for (const DirectoryEntry& entry : entries) {
    if (entry.IsDirectory()) {
      folder.subfolders.push_back(entry.name);
    } else if (IsWarmed(entry)) {
      AddStems(path, entry, stems);
      photos.push_back(entry);
    }
  }
  for (const std::string& stem : stems) m_stems.Hold(stem);
  if (!m_keep || !m_keep(path, entries)) folder.photos = std::move(photos);
  // Copied because folder is moved into the map next, and it must be there before the recursion
  // for the check at the top to see it.
  const std::vector<std::string> subfolders = folder.subfolders;
  m_folders.emplace(path, std::move(folder));
  walked.push_back(path);
  for (const std::string& name : subfolders) Walk(JoinPath(path, name), depth + 1, walked, readable);
}

// An empty photos list means a folder without photos; an unset one means they are kept elsewhere
// and must be recalled. A failed recall gives none, not a part.
std::vector<DirectoryEntry> CWarmingTree::LastRead(const std::string& path, const Folder& folder) const {
  if (folder.photos) return *folder.photos;
  std::vector<DirectoryEntry> photos;
  if (m_recall && !m_recall(path, photos)) photos.clear();
  return photos;
}

void CWarmingTree::Release(const std::vector<std::string>& letGo) {
  for (const std::string& stem : m_stems.Release(letGo)) m_released(stem);
}

CWarmingTree::Change CWarmingTree::Rescan(const std::string& path) {
  Change change;
  auto known = m_folders.find(path);
  if (known == m_folders.end()) return change;  // its parent's look finds it
  std::vector<std::string> letGo;
  std::vector<DirectoryEntry> entries;
  if (!ReadDirectoryEntries(path, false, entries)) {
    DropTree(path, letGo);
    Release(letGo);
    // Only the top of a lost tree is named in gone, though DropTree took out everything below it
    // too.
    change.gone.push_back(path);
    return change;
  }
  // Recalled before the reader along is told of the new read, which
  // replaces this folder's photos and forgets those of sub-folders gone.
  const std::vector<DirectoryEntry> before = LastRead(path, known->second);
  const std::vector<std::string> oldSubfolders = known->second.subfolders;
  const int depth = known->second.depth;
  std::vector<std::string> subfolders;
  std::vector<DirectoryEntry> photos;
  for (const DirectoryEntry& entry : entries) {
    if (entry.IsDirectory()) {
      subfolders.push_back(entry.name);
    } else if (IsWarmed(entry)) {
      photos.push_back(entry);
    }
  }
  const std::unordered_set<std::string> newNames(subfolders.begin(), subfolders.end());
  const std::unordered_set<std::string> oldNames(oldSubfolders.begin(), oldSubfolders.end());
  for (const std::string& name : oldSubfolders) {
    if (newNames.count(name)) continue;
    DropTree(JoinPath(path, name), letGo);
    change.gone.push_back(JoinPath(path, name));
  }

  // Points into before, which therefore has to outlive this map.
  std::unordered_map<std::string, const DirectoryEntry*> old;
  for (const DirectoryEntry& photo : before) old.emplace(photo.name, &photo);
  std::vector<std::string> held;
  for (const DirectoryEntry& photo : photos) {
    auto found = old.find(photo.name);
    if (found != old.end()) {
      const DirectoryEntry& was = *found->second;
      old.erase(found);
      // An unchanged photo is neither held again nor let go, so its hold from the earlier read
      // stands.
      if (SameFile(was, photo)) continue;
      AddStems(path, was, letGo);
    }
    AddStems(path, photo, held);
    change.fresh.emplace_back(JoinPath(path, photo.name), photo);
  }
  // Whatever is still in old had no match in the new read: deleted, renamed or now empty.
  for (const auto& [name, photo] : old) AddStems(path, *photo, letGo);
  // Held before the old ones are let go, so a file both share stays.
  for (const std::string& stem : held) m_stems.Hold(stem);

  const bool kept = m_keep && m_keep(path, entries);
  Folder& folder = m_folders.at(path);
  folder.subfolders = subfolders;
  if (kept) {
    folder.photos.reset();
  } else {
    folder.photos = std::move(photos);
  }
  // New sub-folders before the old ones let go: a folder renamed keeps its
  // photos' listing thumbnails (their sized files are named by their paths).
  bool readable = true;
  // The depth passed is at least 1, so Walk leaves readable alone; it only fills the parameter.
  for (const std::string& name : subfolders) {
    if (!oldNames.count(name)) Walk(JoinPath(path, name), depth + 1, change.walked, readable);
  }
  Release(letGo);
  return change;
}

// Forgets a folder and all below it. The stems are only gathered in letGo, and the caller releases
// them once the new ones are held.
void CWarmingTree::DropTree(const std::string& path, std::vector<std::string>& letGo) {
  std::vector<std::string> dropped;
  const std::string below = path + "/";
  for (const auto& [folderPath, folder] : m_folders) {
    // The slash keeps siblings apart: dropping /p/a takes /p/a/x but not /p/ab. Paths are gathered
    // first because erasing inside this loop would invalidate its iterator.
    if (folderPath == path || folderPath.starts_with(below)) dropped.push_back(folderPath);
  }
  for (const std::string& folderPath : dropped) {
    auto found = m_folders.find(folderPath);
    // Must come before the erase, which destroys the folder's record and any photos in it.
    for (const DirectoryEntry& photo : LastRead(folderPath, found->second)) AddStems(folderPath, photo, letGo);
    m_folders.erase(found);
    m_walk.Leave(folderPath);
    m_watches.Remove(folderPath);
  }
}

std::vector<CWarmingTree::PhotoAt> CWarmingTree::PhotosOf(const std::vector<std::string>& folderPaths) const {
  std::vector<PhotoAt> photos;
  for (const std::string& path : folderPaths) {
    auto folder = m_folders.find(path);
    if (folder == m_folders.end()) continue;
    for (DirectoryEntry& photo : LastRead(path, folder->second)) {
      // Built before the entry is moved away, since it reads the entry's name. The entries are
      // LastRead's own copies, so the tree keeps its photos.
      std::string at = JoinPath(path, photo.name);
      photos.emplace_back(std::move(at), std::move(photo));
    }
  }
  return photos;
}

// Neither removes watches nor releases thumbnails: the files stay on disk, and the caller closes
// the watches itself.
void CWarmingTree::Clear() {
  m_folders.clear();
  m_walk = CFolderWalk(m_stop);
  m_stems.Clear();
}

}  // namespace velto

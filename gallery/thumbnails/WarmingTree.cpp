#include "gallery/thumbnails/WarmingTree.h"

#include <algorithm>

#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

bool IsWarmed(const DirectoryEntry& entry) {
  return entry.size > 0 && (IsPhotoEntry(entry) || IsVideoEntry(entry));
}

}  // namespace

void CWarmingTree::WalkAll(const std::vector<std::string>& roots, std::vector<std::string>& walked, bool& readable) {
  std::unordered_map<std::string, Folder> previous;
  previous.swap(m_folders);
  m_stems.clear();
  m_walk = CFolderWalk(m_stop);
  for (const std::string& root : roots) {
    if (m_stop->load()) return;
    Walk(root, 0, walked, readable);
  }
  for (const auto& [path, folder] : previous) {
    if (!m_folders.count(path)) m_watches.Remove(path);
  }
}

void CWarmingTree::Walk(const std::string& path, int depth, std::vector<std::string>& walked, bool& readable) {
  if (m_folders.count(path)) return;
  if (!m_walk.Enter(path, depth)) {
    if (depth == 0 && !IsDirectory(path)) readable = false;
    return;
  }
  // Watched before it is read, so nothing added meanwhile goes unseen.
  m_watches.Add(path);
  std::vector<DirectoryEntry> entries;
  if (!ReadDirectoryEntries(path, false, entries)) {
    if (depth == 0) readable = false;
    m_watches.Remove(path);
    m_walk.Leave(path);
    return;
  }
  if (m_read) m_read(path, entries);
  Folder& folder = m_folders[path];
  folder.depth = depth;
  walked.push_back(path);
  for (DirectoryEntry& entry : entries) {
    if (entry.IsDirectory()) {
      folder.subfolders.push_back(entry.name);
    } else if (IsWarmed(entry)) {
      PhotoStems held = StemsOf(JoinPath(path, entry.name), entry);
      HoldStems(held);
      std::string name = entry.name;
      folder.photos.emplace(std::move(name), Photo{std::move(entry), std::move(held)});
    }
  }
  // Looked up again: the walk below adds to the folders, which may move it.
  const std::vector<std::string> subfolders = m_folders[path].subfolders;
  for (const std::string& name : subfolders) Walk(JoinPath(path, name), depth + 1, walked, readable);
}

void CWarmingTree::HoldStems(const PhotoStems& held) {
  ++m_stems[held.listing];
  ++m_stems[held.sized];
}

void CWarmingTree::ReleaseStems(const PhotoStems& held) {
  ReleaseStem(held.listing);
  ReleaseStem(held.sized);
}

void CWarmingTree::ReleaseStem(const std::string& stem) {
  auto found = m_stems.find(stem);
  if (found == m_stems.end()) return;
  if (--found->second > 0) return;
  m_stems.erase(found);
  m_released(stem);
}

CWarmingTree::Change CWarmingTree::Rescan(const std::string& path) {
  Change change;
  auto known = m_folders.find(path);
  if (known == m_folders.end()) return change;  // its parent's look finds it
  std::vector<DirectoryEntry> entries;
  if (!ReadDirectoryEntries(path, false, entries)) {
    DropTree(path);
    change.gone.push_back(path);
    return change;
  }
  if (m_read) m_read(path, entries);
  std::map<std::string, Photo> photos;
  std::vector<std::string> subfolders;
  for (DirectoryEntry& entry : entries) {
    if (entry.IsDirectory()) {
      subfolders.push_back(entry.name);
    } else if (IsWarmed(entry)) {
      PhotoStems its = StemsOf(JoinPath(path, entry.name), entry);
      std::string name = entry.name;
      photos.emplace(std::move(name), Photo{std::move(entry), std::move(its)});
    }
  }
  // Held before the old ones are let go, so a file both share stays.
  for (const auto& [name, photo] : photos) HoldStems(photo.stems);
  Folder& folder = known->second;
  const int depth = folder.depth;
  std::vector<std::string> gone;
  for (const std::string& name : folder.subfolders) {
    if (std::find(subfolders.begin(), subfolders.end(), name) == subfolders.end()) gone.push_back(name);
  }
  std::vector<std::string> added;
  for (const std::string& name : subfolders) {
    if (std::find(folder.subfolders.begin(), folder.subfolders.end(), name) == folder.subfolders.end())
      added.push_back(name);
  }
  std::vector<PhotoStems> oldStems;
  std::vector<std::string> fresh;  // new or rewritten
  for (const auto& [name, photo] : folder.photos) oldStems.push_back(photo.stems);
  for (const auto& [name, photo] : photos) {
    auto old = folder.photos.find(name);
    if (old == folder.photos.end() || old->second.stems != photo.stems) fresh.push_back(name);
  }
  folder.photos = std::move(photos);
  folder.subfolders = std::move(subfolders);
  // New sub-folders first: a folder renamed keeps its photos' listing
  // thumbnails (their sized files are named by their paths).
  bool readable = true;
  for (const std::string& name : added) Walk(JoinPath(path, name), depth + 1, change.walked, readable);
  for (const PhotoStems& old : oldStems) ReleaseStems(old);
  for (const std::string& name : gone) {
    DropTree(JoinPath(path, name));
    change.gone.push_back(JoinPath(path, name));
  }

  const Folder& now = m_folders.at(path);
  for (const std::string& name : fresh) change.fresh.emplace_back(JoinPath(path, name), &now.photos.at(name));
  return change;
}

void CWarmingTree::DropTree(const std::string& path) {
  std::vector<std::string> dropped;
  const std::string below = path + "/";
  for (const auto& [folderPath, folder] : m_folders) {
    if (folderPath == path || folderPath.starts_with(below)) dropped.push_back(folderPath);
  }
  for (const std::string& folderPath : dropped) {
    auto found = m_folders.find(folderPath);
    std::vector<PhotoStems> oldStems;
    for (const auto& [name, photo] : found->second.photos) oldStems.push_back(photo.stems);
    m_folders.erase(found);
    m_walk.Leave(folderPath);
    m_watches.Remove(folderPath);
    for (const PhotoStems& old : oldStems) ReleaseStems(old);
  }
}

std::vector<CWarmingTree::PhotoAt> CWarmingTree::PhotosOf(const std::vector<std::string>& folderPaths) const {
  std::vector<PhotoAt> photos;
  for (const std::string& path : folderPaths) {
    auto folder = m_folders.find(path);
    if (folder == m_folders.end()) continue;
    for (const auto& [name, photo] : folder->second.photos) photos.emplace_back(JoinPath(path, name), &photo);
  }
  return photos;
}

void CWarmingTree::Clear() {
  m_folders.clear();
  m_walk = CFolderWalk(m_stop);
  m_stems.clear();
}

}  // namespace velto

#include "platform/FolderWalk.h"

#include "platform/FileInfo.h"

namespace velto {

namespace {

std::pair<std::uint64_t, std::uint64_t> IdOf(const FileInfo& info) {
  return {info.identity.device, info.identity.inode};
}

}  // namespace

bool CFolderWalk::Enter(const std::string& folder, int depth) {
  if (Stopped() || depth > kDeepestFolder) return false;
  const FileInfo info = GetFileInfo(folder);
  if (!info.exists || !info.IsDirectory()) return false;
  const FolderId id = IdOf(info);
  auto known = m_byId.find(id);
  if (known != m_byId.end()) {
    if (known->second == folder) return false;
    // Still there under its first path: this one is a second way in.
    const FileInfo first = GetFileInfo(known->second);
    if (first.exists && first.IsDirectory() && IdOf(first) == id) return false;
    m_byPath.erase(known->second);
    known->second = folder;
  } else {
    m_byId.emplace(id, folder);
  }
  // A path that named another folder before (one replaced by another).
  auto old = m_byPath.find(folder);
  if (old != m_byPath.end() && old->second != id) m_byId.erase(old->second);
  m_byPath[folder] = id;
  return true;
}

void CFolderWalk::Leave(const std::string& path) {
  auto found = m_byPath.find(path);
  if (found == m_byPath.end()) return;
  m_byId.erase(found->second);
  m_byPath.erase(found);
}

}  // namespace velto

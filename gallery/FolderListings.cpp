#include "gallery/FolderListings.h"

#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// A folder's own write time moves when an entry is added, removed or renamed.
std::int64_t FolderWriteNs(const std::string& folder) {
  const FileInfo info = GetFileInfo(folder);
  if (!info.exists) return -1;
  return static_cast<std::int64_t>(info.writeTime) * 1000000000 + info.writeNanoseconds;
}

// The warmer and the pages may spell one folder two ways.
std::string Normal(const std::string& folder) {
  std::string normal = FullPath(folder).value_or(folder);
  while (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return normal;
}

}  // namespace

Listing CFolderListings::Get(const std::string& asked, const std::string& key,
                             const std::function<std::vector<DirectoryEntry>()>& read) {
  const std::string folder = Normal(asked);
  const std::int64_t writeNs = FolderWriteNs(folder);
  std::uint64_t generation = 0;
  bool kept = false;
  {
    std::lock_guard lock(m_cs);
    ++m_nReads;
    kept = m_bKept;
    generation = m_nGeneration;
    for (auto it = m_kept.begin(); kept && it != m_kept.end(); ++it) {
      if (it->folder != folder || it->key != key) continue;
      if (it->folderWriteNs != writeNs) {
        m_kept.erase(it);
        break;
      }
      --m_nReads;
      m_kept.splice(m_kept.begin(), m_kept, it);
      return m_kept.front().entries;
    }
  }
  // Read without the lock: other folders' pages need not wait for this one.
  auto entries = std::make_shared<const std::vector<DirectoryEntry>>(read());
  if (!kept || writeNs < 0 || entries->size() > m_nEntryLimit) return entries;
  std::lock_guard lock(m_cs);
  // A change told while it was read may be missing from it.
  if (!m_bKept || generation != m_nGeneration) return entries;
  m_kept.push_front({folder, key, writeNs, entries});
  std::size_t total = 0;
  std::size_t count = 0;
  for (auto it = m_kept.begin(); it != m_kept.end();) {
    total += it->entries->size();
    if (++count > m_nFolderLimit || total > m_nEntryLimit) {
      it = m_kept.erase(it);
    } else {
      ++it;
    }
  }
  return entries;
}

void CFolderListings::Forget(const std::string& asked) {
  const std::string folder = Normal(asked);
  std::lock_guard lock(m_cs);
  ++m_nGeneration;
  m_kept.remove_if([&](const Kept& kept) { return kept.folder == folder; });
}

void CFolderListings::ForgetAll() {
  std::lock_guard lock(m_cs);
  ++m_nGeneration;
  m_kept.clear();
}

void CFolderListings::SetKept(bool kept) {
  std::lock_guard lock(m_cs);
  ++m_nGeneration;
  m_bKept = kept;
  if (!kept) m_kept.clear();
}

std::uint64_t CFolderListings::Reads() const {
  std::lock_guard lock(m_cs);
  return m_nReads;
}

}  // namespace velto

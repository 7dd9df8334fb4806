/*
 * Answers which bytes of a file to patch from a map keyed by path, and scans the file when the
 * path is new or its identity has changed. The mutex guards map, age list and scan count, and is
 * let go during the scan. Each map entry holds the iterator of its own path in the age list, so
 * the two must change together.
 */
#include "gallery/media/position/PositionPatchCache.h"

#include "gallery/media/position/PositionScan.h"

namespace velto {

namespace {

// The parts of a file's identity that change when it is rewritten.
bool SameVersion(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.writeSeconds == b.writeSeconds &&
         a.writeNanoseconds == b.writeNanoseconds;
}

}  // namespace

std::shared_ptr<const BytePatches> CPositionPatchCache::For(const std::string& path, const CFile& file) {
  const FileIdentity& identity = file.Identity();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(path);
    if (found != m_entries.end() && SameVersion(found->second.identity, identity)) return found->second.patches;
  }
  auto patches = std::make_shared<const BytePatches>(FindPositionPatches(CScanBytes(file.Fd(), file.Size())));
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_nScans;
  // Another thread may have stored this path during the scan, so it is looked up again.
  auto found = m_entries.find(path);
  if (found != m_entries.end()) {
    m_ages.erase(found->second.age);
    m_entries.erase(found);
  }
  // With a capacity of 0 the size test always holds, and the empty list ends the loop.
  while (m_entries.size() >= m_nCapacity && !m_ages.empty()) {
    m_entries.erase(m_ages.front());
    m_ages.pop_front();
  }
  if (m_nCapacity == 0) return patches;
  m_ages.push_back(path);
  m_entries.emplace(path, Entry{identity, patches, std::prev(m_ages.end())});
  return patches;
}

std::size_t CPositionPatchCache::Count() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_entries.size();
}

std::size_t CPositionPatchCache::Scans() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nScans;
}

}  // namespace velto

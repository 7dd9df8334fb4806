/*
 * Answers whether a photo already failed under exactly this stamp; every method holds the one
 * mutex for its whole body, so calls from several threads don't interleave.
 */
#include "gallery/media/ThumbnailFailures.h"

namespace velto {

bool CThumbnailFailures::Failed(const std::string& path, const FileStamp& stamp) const {
  std::lock_guard lock(m_mutex);
  auto found = m_failed.find(path);
  return found != m_failed.end() && found->second == stamp;
}

void CThumbnailFailures::Remember(const std::string& path, const FileStamp& stamp) {
  std::lock_guard lock(m_mutex);
  // A path already held is overwritten without growing the map, so only a new path at capacity
  // empties it.
  if (m_failed.size() >= m_nCapacity && !m_failed.contains(path)) m_failed.clear();
  m_failed[path] = stamp;
}

void CThumbnailFailures::Forget(const std::string& path) {
  std::lock_guard lock(m_mutex);
  m_failed.erase(path);
}

std::size_t CThumbnailFailures::Size() const {
  std::lock_guard lock(m_mutex);
  return m_failed.size();
}

}  // namespace velto

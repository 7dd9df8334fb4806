/*
 * Collects the folders a watch reports as changed and hands each back once it has been listed for
 * the settle time. Read drains the watch and stamps what came, Due tells the caller when to look
 * next, and NextSettled takes out one folder a call. Nothing is watched before Open.
 */
#include "gallery/thumbnails/WarmingWatches.h"

#include <algorithm>
#include <utility>

namespace velto {

void CWarmingWatches::Open() {
  if (m_bWatching) m_watch.emplace();
  m_bDegraded = m_watch && !m_watch->IsOpen();
}

void CWarmingWatches::StartOver() {
  m_changed.clear();
  // Judged anew, since a refused Add may succeed when every folder is added again.
  m_bDegraded = m_watch && !m_watch->IsOpen();
}

void CWarmingWatches::Add(const std::string& folder) {
  if (m_watch && m_watch->IsOpen() && m_watch->Add(folder) == WatchResult::NoMoreWatches) m_bDegraded = true;
}

void CWarmingWatches::Remove(const std::string& folder) {
  if (m_watch) m_watch->Remove(folder);
}

bool CWarmingWatches::Read(const std::function<void(const std::string& folder)>& told) {
  if (!m_watch) return false;
  FolderChanges changes = m_watch->Read();
  const Clock::time_point seen = Clock::now();
  for (std::string& folder : changes.folders) {
    if (told) told(folder);
    // Comes after told, as the move empties the name.
    m_changed.emplace(std::move(folder), seen);
  }
  return changes.overflowed;
}

std::optional<std::string> CWarmingWatches::NextSettled(Clock::time_point now) {
  for (auto it = m_changed.begin(); it != m_changed.end(); ++it) {
    if (now - it->second < m_settle) continue;
    // Copied first: erase destroys the key.
    std::string folder = it->first;
    m_changed.erase(it);
    return folder;
  }
  return std::nullopt;
}

CWarmingWatches::Clock::time_point CWarmingWatches::Due(Clock::time_point due) const {
  for (const auto& [folder, seen] : m_changed) due = std::min(due, seen + m_settle);
  return due;
}

void CWarmingWatches::Close() {
  m_watch.reset();
  m_changed.clear();
}

}  // namespace velto

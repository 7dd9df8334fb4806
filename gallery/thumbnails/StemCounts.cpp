/*
 * Counts holds as repeated hashes in a sorted vector. Hold only appends to m_added, and Merge
 * sorts those into m_held before Holds or Release searches it. A stem held three times is there as
 * three equal entries, and Release takes out one entry for each time the stem is passed.
 */
#include "gallery/thumbnails/StemCounts.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace velto {

namespace {

std::uint64_t HashOf(std::string_view stem) { return std::hash<std::string_view>{}(stem); }

}  // namespace

void CStemCounts::Clear() {
  m_held.clear();
  m_added.clear();
}

void CStemCounts::Hold(std::string_view stem) { m_added.push_back(HashOf(stem)); }

void CStemCounts::Merge() {
  if (m_added.empty()) return;
  std::sort(m_added.begin(), m_added.end());
  const std::size_t middle = m_held.size();
  m_held.insert(m_held.end(), m_added.begin(), m_added.end());
  std::inplace_merge(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(middle), m_held.end());
  m_added.clear();
  m_added.shrink_to_fit();
}

bool CStemCounts::Holds(std::string_view stem) {
  Merge();
  return std::binary_search(m_held.begin(), m_held.end(), HashOf(stem));
}

std::vector<std::string> CStemCounts::Release(const std::vector<std::string>& stems) {
  std::vector<std::string> freed;
  if (stems.empty()) return freed;
  Merge();
  std::vector<std::pair<std::uint64_t, const std::string*>> gone;
  gone.reserve(stems.size());
  for (const std::string& stem : stems) gone.emplace_back(HashOf(stem), &stem);
  // Sorted like m_held, so the position at only ever moves forward.
  std::sort(gone.begin(), gone.end());
  // One pass over the holds: those let go are left out.
  std::vector<std::uint64_t> kept;
  kept.reserve(m_held.size());
  std::size_t at = 0;
  for (const auto& [hash, stem] : gone) {
    while (at < m_held.size() && m_held[at] < hash) kept.push_back(m_held[at++]);
    if (at == m_held.size() || m_held[at] != hash) continue;  // never held
    ++at;
    // With 5, 5, 9 held, releasing 5 once leaves another 5 next, so nothing is freed; releasing it
    // twice reaches the 9 and frees the stem once.
    if (at == m_held.size() || m_held[at] != hash) freed.push_back(*stem);
  }
  kept.insert(kept.end(), m_held.begin() + static_cast<std::ptrdiff_t>(at), m_held.end());
  m_held = std::move(kept);
  return freed;
}

}  // namespace velto

#include "gallery/thumbnails/CacheKeeper.h"

#include <unistd.h>

#include <algorithm>

#include "gallery/Site.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// A half-written file this old belongs to no job still running.
constexpr std::int64_t kUnfinishedAgeNs = std::int64_t{3600} * 1000000000;
// While a cap is set, the folder is measured again this often: listings
// add to it without telling.
constexpr CCacheKeeper::Clock::duration kMeasureEvery = std::chrono::minutes(2);

}  // namespace

std::int64_t CacheClockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void CCacheKeeper::ReadLimit() { m_nLimit = m_site.Settings().ThumbnailCacheLimitBytes(); }

bool CCacheKeeper::PastCap(std::uint64_t limit) const {
  if (!limit) return false;
  const WarmingFigures figures = m_progress.Read();
  return figures.capped || figures.cacheBytes >= limit;
}

void CCacheKeeper::Sweep(std::int64_t scanStartNs, bool mayRemove,
                         const std::function<bool(const std::string& stem)>& held) {
  const std::string& folder = m_site.folders.thumbnails;
  std::vector<CacheFile> kept;
  std::uint64_t total = 0;
  const std::int64_t now = CacheClockNow();
  for (CacheFile& file : ListCacheFolder(folder)) {
    if (IsUnfinishedCacheName(file.name)) {
      if (now - file.writtenNs > kUnfinishedAgeNs) ::unlink(JoinPath(folder, file.name).c_str());
      continue;
    }
    // A sized file of the flat layout moves into its sub-folder: a rename
    // where making it again would cost a decode.
    const std::string sharded = ShardedCacheName(file.name);
    const std::string stem = StemOfCacheName(sharded.empty() ? file.name : sharded);
    const bool retired = stem.empty() && IsRetiredCacheName(file.name);
    if (stem.empty() && !retired) continue;
    if (mayRemove && (retired || !held(stem)) && file.writtenNs < scanStartNs) {
      ::unlink(JoinPath(folder, file.name).c_str());
      continue;
    }
    if (!sharded.empty()) {
      if (!MoveIntoShard(folder, file.name, sharded)) continue;
      file.name = sharded;
    }
    total += file.bytes;
    kept.push_back(std::move(file));
  }
  m_lastMeasure = Clock::now();
  const std::uint64_t limit = m_nLimit;
  m_progress.SetCache(total, limit);
  if (limit && total >= limit) EvictTo(std::move(kept), total, limit);
}

bool CCacheKeeper::MeasureDue(Clock::time_point now) {
  return m_bMeasureWanted.exchange(false) || (m_nLimit && now - m_lastMeasure >= kMeasureEvery);
}

void CCacheKeeper::Measure() {
  ReadLimit();
  Sweep(0, false, [](const std::string&) { return true; });
}

void CCacheKeeper::RemoveStem(const std::string& stem) {
  const std::uint64_t freed = RemoveStemFiles(m_site.folders.thumbnails, stem);
  m_progress.AddCacheBytes(-static_cast<std::int64_t>(freed));
}

// The least recently used go first, until the folder fits its cap; from
// then on nothing more is made ahead in this round.
void CCacheKeeper::EvictTo(std::vector<CacheFile> files, std::uint64_t total, std::uint64_t limit) {
  std::sort(files.begin(), files.end(),
            [](const CacheFile& a, const CacheFile& b) { return a.lastUseNs < b.lastUseNs; });
  for (const CacheFile& file : files) {
    if (total <= limit) break;
    if (::unlink(JoinPath(m_site.folders.thumbnails, file.name).c_str()) == 0) total -= file.bytes;
  }
  m_progress.SetCapped(true);
  m_progress.SetCache(total, limit);
}

}  // namespace velto

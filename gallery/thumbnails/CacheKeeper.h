#pragma once
// The thumbnail cache's size and its cap, kept by the warmer: the folder
// counted, the files of photos no album holds any more taken out, and the
// least recently used taken out past the cap. Only files of the cache's
// own names are counted or touched.
//
//   CCacheKeeper keeper(site, progress);
//   keeper.Sweep(startNs, true, [&](const std::string& stem) { return tree.Holds(stem); });
//   if (keeper.PastCap()) ... nothing more is made ahead

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gallery/thumbnails/ThumbnailCache.h"
#include "gallery/thumbnails/WarmingProgress.h"

namespace velto {

struct CSite;

// The wall clock in nanoseconds, as the cache's files carry their times.
std::int64_t CacheClockNow();

class CCacheKeeper {
 public:
  using Clock = std::chrono::steady_clock;

  CCacheKeeper(const CSite& site, CWarmingProgress& progress) : m_site(site), m_progress(progress) {}

  // The cap as the settings say now.
  void ReadLimit();
  std::uint64_t Limit() const { return m_nLimit; }
  // Past the cap. The jobs' own count says so at once; the measure of the
  // folder, which sets capped, may come only after every job queued has run.
  bool PastCap(std::uint64_t limit) const;
  // The files counted and held to the cap. With mayRemove (after a full
  // walk) the files of stems not held go too, and those of retired names,
  // unless made since scanStartNs (by a listing of a photo the walk
  // missed); half-written ones left by a stop go always. Sized files of
  // the flat layout before the sub-folders move into theirs, or go as the
  // others of their stem would.
  void Sweep(std::int64_t scanStartNs, bool mayRemove, const std::function<bool(const std::string& stem)>& held);
  // Listings add to the folder without telling, and the cap may have
  // changed: measured when a job asked, or every while under a cap.
  bool MeasureDue(Clock::time_point now);
  void Measure();
  // A job saw the count reach the cap.
  void WantMeasure() { m_bMeasureWanted = true; }
  // A stem no photo holds any more: its files go.
  void RemoveStem(const std::string& stem);

 private:
  void EvictTo(std::vector<CacheFile> files, std::uint64_t total, std::uint64_t limit);

  const CSite& m_site;
  CWarmingProgress& m_progress;
  std::atomic<std::uint64_t> m_nLimit{0};
  std::atomic<bool> m_bMeasureWanted{false};
  Clock::time_point m_lastMeasure;
};

}  // namespace velto

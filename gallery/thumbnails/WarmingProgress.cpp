/*
 * Keeps the warming's counters in separate atomics and turns a copy of them into text. A round's
 * start resets the counts, AddFound and the finished jobs raise them, and Read copies them one by
 * one without a lock, so the copy need not show a single instant. The text functions work from
 * such a copy alone.
 */
#include "gallery/thumbnails/WarmingProgress.h"

#include <cstdio>

namespace velto {

WarmingFigures CWarmingProgress::Read() const {
  WarmingFigures figures;
  figures.running = m_bRunning.load();
  figures.rounds = m_nRounds.load();
  figures.capped = m_bCapped.load();
  figures.done = m_nDone.load(std::memory_order_relaxed);
  figures.total = m_nTotal.load(std::memory_order_relaxed);
  // Read one after the other while the worker counts: never more done than found.
  if (figures.done > figures.total) figures.done = figures.total;
  figures.cacheBytes = m_nCacheBytes.load();
  figures.limitBytes = m_nLimitBytes.load();
  figures.heldBack = m_nHeldBack.load(std::memory_order_relaxed);
  return figures;
}

void CWarmingProgress::StartRound(bool fresh) {
  // The flag is set either way, but a running round keeps its counts unless fresh: at 40 of 100, a
  // rescan that adds 5 photos, 1 of them made, gives 41 of 105.
  if (m_bRunning.exchange(true) && !fresh) return;
  m_nDone.store(0);
  m_nTotal.store(0);
  m_bCapped.store(false);
}

void CWarmingProgress::AddFound(std::uint64_t photos, std::uint64_t alreadyMade) {
  // Found before done, so a reader never sees more done than found.
  m_nTotal.fetch_add(photos);
  m_nDone.fetch_add(alreadyMade);
}

std::string GroupedNumber(std::uint64_t number) {
  std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits is left: 1234567 gets one at i = 1 (six left)
    // and i = 4 (three left). The test of i keeps 123 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string CacheSizeText(std::uint64_t bytes) {
  constexpr double kMegabyte = 1024.0 * 1024.0;
  char text[32];
  if (bytes < (std::uint64_t{1} << 20)) {
    // Rounded up, so a single byte shows as 1 KB and only an empty cache as 0 KB.
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
  } else if (bytes < (std::uint64_t{10240} << 20)) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMegabyte);
  } else {
    // From 10,240 MB on the decimal is dropped and the shift rounds down.
    return GroupedNumber(bytes >> 20) + " MB";
  }
  return text;
}

std::string WarmingText(const WarmingFigures& figures) {
  return "Preparing thumbnails: " + GroupedNumber(figures.done) + " of " + GroupedNumber(figures.total);
}

std::string WarmingReportLine(const WarmingFigures& figures) {
  std::string cache = "thumbnail cache " + CacheSizeText(figures.cacheBytes);
  if (figures.limitBytes) cache += " of " + CacheSizeText(figures.limitBytes);
  // Asked before running, because a round can still be open when the cap is reached.
  if (figures.capped)
    return "Thumbnail cache full, nothing more is made ahead: " + GroupedNumber(figures.done) + " of " +
           GroupedNumber(figures.total) + " photos ready, " + cache;
  if (figures.running) return WarmingText(figures) + ", " + cache;
  return "Thumbnails ready: " + GroupedNumber(figures.done) + " of " + GroupedNumber(figures.total) + " photos, " +
         cache;
}

}  // namespace velto

#pragma once
// How far the thumbnails made ahead of time have come, written by the
// worker and read by anyone (the status bar's timer, velto-server's main
// loop, the view's pages) without a lock.
//
//   WarmingFigures now = progress.Read();
//   if (now.running) label = WarmingText(now);   // "Preparing thumbnails: 1,234 of 5,000"

#include <atomic>
#include <cstdint>
#include <string>

namespace velto {

struct WarmingFigures {
  bool running = false;          // work found is not all done yet
  bool capped = false;           // the cache reached its cap: nothing more is made ahead
  std::uint64_t rounds = 0;      // rounds of work ended so far
  std::uint64_t done = 0;        // photos whose thumbnails were made or found already made
  std::uint64_t total = 0;       // photos the scans found
  std::uint64_t cacheBytes = 0;  // what the thumbnail folder holds
  std::uint64_t limitBytes = 0;  // its cap; 0 for none
  std::uint64_t heldBack = 0;    // looks for a quiet moment that found a request in flight or just ended
};

class CWarmingProgress {
 public:
  WarmingFigures Read() const;

  // The worker's side. Done and total start again from 0 when no round
  // runs, or when fresh.
  void StartRound(bool fresh);
  void AddFound(std::uint64_t photos, std::uint64_t alreadyMade);
  void AddDone() { m_nDone.fetch_add(1, std::memory_order_relaxed); }
  void AddHeldBack() { m_nHeldBack.fetch_add(1, std::memory_order_relaxed); }
  void EndRound() {
    if (m_bRunning.exchange(false)) m_nRounds.fetch_add(1);
  }
  void SetCapped(bool capped) { m_bCapped.store(capped); }
  void SetCache(std::uint64_t bytes, std::uint64_t limit) {
    m_nCacheBytes.store(bytes);
    m_nLimitBytes.store(limit);
  }
  void AddCacheBytes(std::int64_t bytes) { m_nCacheBytes.fetch_add(static_cast<std::uint64_t>(bytes)); }
  bool Running() const { return m_bRunning.load(); }

 private:
  std::atomic<bool> m_bRunning{false};
  std::atomic<std::uint64_t> m_nRounds{0};
  std::atomic<bool> m_bCapped{false};
  std::atomic<std::uint64_t> m_nDone{0};
  std::atomic<std::uint64_t> m_nTotal{0};
  std::atomic<std::uint64_t> m_nCacheBytes{0};
  std::atomic<std::uint64_t> m_nLimitBytes{0};
  std::atomic<std::uint64_t> m_nHeldBack{0};
};

// 1234567 -> "1,234,567"
std::string GroupedNumber(std::uint64_t number);
// "12.3 MB", "512 KB", from bytes (1 MB is 1,048,576 bytes, as the cap's setting counts).
std::string CacheSizeText(std::uint64_t bytes);
// "Preparing thumbnails: 1,234 of 5,000"
std::string WarmingText(const WarmingFigures& figures);
// velto-server's line: the state, the counts and the cache's size.
std::string WarmingReportLine(const WarmingFigures& figures);

}  // namespace velto

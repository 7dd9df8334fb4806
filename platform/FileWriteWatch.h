#pragma once
// Tells whether any process wrote, created, removed or renamed one of a few
// named files of a folder, without looking at the files themselves: the
// kernel queues a note (inotify) within the writer's own system call, so a
// look that begins after a write has returned always counts it. A look with
// nothing queued costs one ioctl.
//
//   CFileWriteWatch watch("/home/u/.local/share/velto", {"velto.mdb", "velto.mdb-wal"});
//   std::uint64_t seen = watch.Generation();
//   ...
//   if (!watch.IsWatching() || watch.Generation() != seen) { /* look again */ }

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace velto {

class CFileWriteWatch {
 public:
  // Watches the named entries of folder. A folder that does not exist, or
  // no inotify instance to be had (the per-user limit), leaves it not
  // watching; the caller then has to look at the files.
  CFileWriteWatch(const std::string& folder, std::vector<std::string> names);
  ~CFileWriteWatch();
  CFileWriteWatch(const CFileWriteWatch&) = delete;
  CFileWriteWatch& operator=(const CFileWriteWatch&) = delete;

  // False from the start when the watch could not be made, and from the
  // moment the folder itself went away or was renamed, or the queue could
  // not be read.
  bool IsWatching() const { return m_bWatching.load(std::memory_order_acquire); }
  // Grows with every write, creation, removal or rename of a watched file
  // (and once when the watch is lost). Safe from any thread.
  std::uint64_t Generation();

 private:
  void TakeNotes();

  std::vector<std::string> m_names;
  int m_fd = -1;
  std::atomic<bool> m_bWatching{false};
  std::atomic<std::uint64_t> m_nGeneration{0};
  // One thread drains the queue at a time; another that saw notes, or saw
  // the queue just emptied by the drainer, waits for the count they make,
  // so it never reports the generation from before a write.
  std::mutex m_csDrain;
  std::atomic<int> m_nDraining{0};
};

}  // namespace velto

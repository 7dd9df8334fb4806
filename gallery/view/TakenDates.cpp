#include "gallery/view/TakenDates.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "gallery/SortEntries.h"
#include "gallery/media/PhotoDetails.h"
#include "gallery/view/ViewPages.h"

namespace velto {

namespace {

// A folder's first sort reads its photos on a few threads: reading is
// mostly waiting for the disk. From this many reads on, threads pay.
constexpr std::size_t kReadersFrom = 32;
constexpr unsigned kMaxReaders = 8;

template <typename Work>
void ReadInParallel(std::size_t count, Work work) {
  if (count < kReadersFrom) {
    for (std::size_t k = 0; k < count; ++k) work(k);
    return;
  }
  const unsigned readers = std::min(kMaxReaders, std::max(1u, std::thread::hardware_concurrency()));
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < count;) work(k);
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < readers; ++i) {
    try {
      threads.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // fewer readers
    }
  }
  run();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

std::int64_t TakenSecondsOf(const std::string& path, const DirectoryEntry& entry) {
  if (IsPhotoEntry(entry)) {
    std::string head;
    PhotoDetails details;
    std::int64_t seconds = 0;
    if (ReadPhotoHead(path, head) && ReadPhotoDetails(head, details) && ExifDateSeconds(details.dateTaken, seconds))
      return seconds;
  }
  return static_cast<std::int64_t>(entry.WriteSeconds());
}

std::vector<std::int64_t> CTakenDates::DatesOf(const std::string& folder, const std::vector<DirectoryEntry>& entries) {
  std::vector<std::int64_t> dates(entries.size(), 0);
  std::vector<std::size_t> missing;
  Folder fresh{folder, {}};
  {
    std::lock_guard<std::mutex> lock(m_cs);
    auto found = std::find_if(m_folders.begin(), m_folders.end(), [&](const Folder& f) { return f.path == folder; });
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const DirectoryEntry& entry = entries[i];
      if (found != m_folders.end()) {
        auto known = found->known.find(entry.name);
        if (known != found->known.end() && known->second.size == entry.size &&
            known->second.writeTime == entry.writeTime) {
          dates[i] = known->second.taken;
          fresh.known.emplace(entry.name, known->second);
          continue;
        }
      }
      missing.push_back(i);
    }
    if (found != m_folders.end()) m_folders.erase(found);
  }
  // Read without the lock: other folders' sorts need not wait for the disk.
  ReadInParallel(missing.size(), [&](std::size_t k) {
    const std::size_t i = missing[k];
    dates[i] = TakenSecondsOf(folder + "/" + entries[i].name, entries[i]);
  });
  for (std::size_t i : missing) fresh.known[entries[i].name] = Known{entries[i].size, entries[i].writeTime, dates[i]};

  std::lock_guard<std::mutex> lock(m_cs);
  m_nFilesRead += missing.size();
  // Only the entries the folder holds now are kept, so files gone from it
  // are forgotten; a sort of the same folder meanwhile is replaced.
  auto same = std::find_if(m_folders.begin(), m_folders.end(), [&](const Folder& f) { return f.path == folder; });
  if (same != m_folders.end()) m_folders.erase(same);
  m_folders.push_back(std::move(fresh));
  if (m_folders.size() > m_nFolderLimit) m_folders.erase(m_folders.begin());
  return dates;
}

std::uint64_t CTakenDates::FilesRead() const {
  std::lock_guard<std::mutex> lock(m_cs);
  return m_nFilesRead;
}

void SortByDateTaken(std::vector<DirectoryEntry>& entries, const std::string& folder, bool newestFirst,
                     CTakenDates* remembered, const std::vector<MediaRow>* indexed) {
  SortEntries(entries, kSortNameUp);
  std::vector<std::int64_t> dates(entries.size(), 0);
  bool read = false;
  if (indexed) {
    std::unordered_map<std::string_view, const MediaRow*> byName;
    for (const MediaRow& row : *indexed) byName.emplace(row.name, &row);
    for (std::size_t i = 0; i < entries.size() && !read; ++i) {
      const DirectoryEntry& entry = entries[i];
      // Folders and files of no date taken are dated by their write time, as when they are read.
      if (entry.IsDirectory() || entry.size == 0 || !IsPhotoOrVideoEntry(entry)) {
        dates[i] = static_cast<std::int64_t>(entry.WriteSeconds());
        continue;
      }
      auto found = byName.find(entry.name);
      // A file the index has not caught up with yet: the folder is read as before.
      if (found == byName.end() || found->second->size != entry.size || found->second->writeTime != entry.writeTime) {
        read = true;
      } else {
        dates[i] = found->second->takenSeconds;
      }
    }
  }
  if (!indexed || read) {
    CTakenDates once(1);
    dates = (remembered ? *remembered : once).DatesOf(folder, entries);
  }
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto firstFile = std::find_if(order.begin(), order.end(), [&](std::size_t i) { return !entries[i].IsDirectory(); });
  std::stable_sort(firstFile, order.end(), [&](std::size_t a, std::size_t b) {
    return newestFirst ? dates[a] > dates[b] : dates[a] < dates[b];
  });
  std::vector<DirectoryEntry> sorted;
  sorted.reserve(entries.size());
  for (std::size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

}  // namespace velto

#pragma once
// The view's folders read and sorted once: a chunk of a folder of 100,000
// photos, or its viewer, takes its slice of the kept listing instead of
// reading and sorting the folder again. A listing is kept only while the
// warmer's folder watches see every change (it says so with SetKept), and
// each is forgotten when its folder changes: the warmer calls Forget for
// every folder a watch names, and a folder whose own write time moved (a
// file added, removed or renamed) is read again in any case.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gallery/DirectoryEntry.h"

namespace velto {

using Listing = std::shared_ptr<const std::vector<DirectoryEntry>>;

class CFolderListings {
 public:
  // Folders kept at most, and their entries together.
  explicit CFolderListings(std::size_t folders = 16, std::size_t entries = 400000)
      : m_nFolderLimit(folders), m_nEntryLimit(entries) {}
  CFolderListings(const CFolderListings&) = delete;
  CFolderListings& operator=(const CFolderListings&) = delete;

  // The listing of folder in the order key names ("sort 5, media only"),
  // kept, or read by read and kept when it may be.
  Listing Get(const std::string& folder, const std::string& key,
              const std::function<std::vector<DirectoryEntry>()>& read);
  void Forget(const std::string& folder);
  void ForgetAll();
  // Listings are kept only while every change is told.
  void SetKept(bool kept);
  // Folders read since the start, for tests.
  std::uint64_t Reads() const;

 private:
  struct Kept {
    std::string folder;
    std::string key;
    std::int64_t folderWriteNs = 0;
    Listing entries;
  };

  const std::size_t m_nFolderLimit;
  const std::size_t m_nEntryLimit;
  mutable std::mutex m_cs;
  bool m_bKept = false;
  // Moves at every Forget: a listing read across one is not kept.
  std::uint64_t m_nGeneration = 0;
  std::uint64_t m_nReads = 0;
  std::list<Kept> m_kept;  // most recently used first
};

}  // namespace velto

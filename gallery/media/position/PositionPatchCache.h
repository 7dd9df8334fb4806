#pragma once
// The position patches of the files handed to guests, found once per
// version of a file and kept by path, so that a photo asked for again (a
// range of it, its place in a ZIP) costs no second scan. A few thousand
// files at most; the oldest is forgotten first.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gallery/media/position/BytePatch.h"
#include "platform/File.h"

namespace velto {

class CPositionPatchCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 4096;
  explicit CPositionPatchCache(std::size_t capacity = kDefaultCapacity) : m_nCapacity(capacity) {}

  // The patches of the open file at path; empty when it holds no position.
  // The file's size and write time as its open found them pick the
  // version; the scan runs outside the lock.
  std::shared_ptr<const BytePatches> For(const std::string& path, const CFile& file);

  std::size_t Count() const;
  // Scans done since the cache was made (for tests of its reuse).
  std::size_t Scans() const;

 private:
  struct Entry {
    FileIdentity identity;
    std::shared_ptr<const BytePatches> patches;
    std::list<std::string>::iterator age;
  };

  mutable std::mutex m_mutex;
  std::size_t m_nCapacity;
  std::unordered_map<std::string, Entry> m_entries;
  std::list<std::string> m_ages;  // oldest first
  std::size_t m_nScans = 0;
};

}  // namespace velto

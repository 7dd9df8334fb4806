#include "http/OpenFileCache.h"

#include <cerrno>
#include <functional>
#include <utility>

namespace velto {

COpenFileCache::Shard& COpenFileCache::ShardOf(const std::string& path) {
  return m_shards[std::hash<std::string>{}(path) % kOpenFileShards];
}

bool COpenFileCache::Open(const std::string& path, const FileIdentity& seen, CFile& file) {
  Shard& shard = ShardOf(path);
  const auto now = std::chrono::steady_clock::now();
  std::shared_ptr<const CFile> kept;
  {
    std::lock_guard lock(shard.cs);
    for (Entry& entry : shard.entries) {
      if (entry.path != path) continue;
      if (entry.file->Identity() == seen && now - entry.openedAt < std::chrono::milliseconds(kOpenFileMaxAgeMs)) {
        kept = entry.file;
      }
      break;
    }
  }
  // The share is made outside the lock; kept holds the descriptor meanwhile.
  if (kept) return file.Share(std::move(kept));
  return OpenAndKeep(shard, path, file);
}

bool COpenFileCache::OpenAndKeep(Shard& shard, const std::string& path, CFile& file) {
  auto opened = std::make_shared<CFile>();
  if (!opened->OpenForRead(path)) {
    if (errno != EMFILE && errno != ENFILE) return false;
    // The kept descriptors go first when there are no more to be had.
    if (Clear() == 0 || !opened->OpenForRead(path)) return false;
  }
  // Once per open: every answer from this descriptor is judged by it.
  opened->ResolveRealPath();
  std::shared_ptr<const CFile> kept = std::move(opened);
  std::shared_ptr<const CFile> replaced;  // closed outside the lock
  {
    std::lock_guard lock(shard.cs);
    const auto now = std::chrono::steady_clock::now();
    Entry* slot = nullptr;
    for (Entry& entry : shard.entries) {
      if (entry.path == path) {
        slot = &entry;
        break;
      }
    }
    if (!slot && static_cast<int>(shard.entries.size()) < kOpenFilesPerShard) {
      slot = &shard.entries.emplace_back();
      slot->path = path;
    }
    if (!slot) {
      slot = &shard.entries.front();
      for (Entry& entry : shard.entries)
        if (entry.openedAt < slot->openedAt) slot = &entry;
      slot->path = path;
    }
    replaced = std::exchange(slot->file, kept);
    slot->openedAt = now;
  }
  return file.Share(std::move(kept));
}

std::size_t COpenFileCache::DropOlderThan(std::chrono::steady_clock::duration maxAge) {
  std::size_t dropped = 0;
  const auto now = std::chrono::steady_clock::now();
  for (Shard& shard : m_shards) {
    std::vector<Entry> old;
    {
      std::lock_guard lock(shard.cs);
      auto& entries = shard.entries;
      for (std::size_t i = 0; i < entries.size();) {
        if (now - entries[i].openedAt >= maxAge) {
          old.push_back(std::move(entries[i]));
          entries[i] = std::move(entries.back());
          entries.pop_back();
        } else {
          ++i;
        }
      }
    }
    dropped += old.size();
  }
  return dropped;
}

std::size_t COpenFileCache::Clear() { return DropOlderThan(std::chrono::steady_clock::duration::min()); }

std::size_t COpenFileCache::Count() {
  std::size_t count = 0;
  for (Shard& shard : m_shards) {
    std::lock_guard lock(shard.cs);
    count += shard.entries.size();
  }
  return count;
}

}  // namespace velto

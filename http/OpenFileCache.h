#pragma once
// Open files for static answers, kept by path; each site keeps its own
// (CSite::openFiles), and its server ages and empties it. A file is taken from here
// only when the stat the request made finds the same version the open
// found (device, inode, size, write and change times); otherwise it is
// opened afresh and replaces the kept one. A send holds a share of the
// descriptor, so replacing or dropping an entry never closes it under a
// send still running. A kept file knows where it really is
// (CFile::RealPath), read once at its open, for the site to judge.

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/ServerLimits.h"
#include "platform/File.h"
#include "platform/FileInfo.h"

namespace velto {

class COpenFileCache {
 public:
  // Makes file a share of path's open file when its identity is seen;
  // otherwise opens path (errno set on failure, as CFile::OpenForRead).
  bool Open(const std::string& path, const FileIdentity& seen, CFile& file);
  // Drops entries opened longer than maxAge ago; returns how many.
  std::size_t DropOlderThan(std::chrono::steady_clock::duration maxAge);
  // Drops every entry (descriptors are short); returns how many.
  std::size_t Clear();
  std::size_t Count();

 private:
  struct Entry {
    std::string path;
    std::shared_ptr<const CFile> file;
    std::chrono::steady_clock::time_point openedAt;
  };
  struct Shard {
    std::mutex cs;
    std::vector<Entry> entries;
  };

  Shard& ShardOf(const std::string& path);
  // Opens path, keeps it in shard (over the oldest entry when full).
  bool OpenAndKeep(Shard& shard, const std::string& path, CFile& file);

  Shard m_shards[kOpenFileShards];
};

}  // namespace velto

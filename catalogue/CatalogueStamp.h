#pragma once
// What identifies one state of the catalogue file on disk: the database
// and its write-ahead log, whose size or time changes with every commit of
// any process. Two stats, so it is cheap enough to look at per request.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace velto {

struct CatalogueStamp {
  struct File {
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t mtimeNs = 0;
    bool operator==(const File&) const = default;
  };
  File database;
  File log;  // databasePath + "-wal"
  bool operator==(const CatalogueStamp&) const = default;
};

CatalogueStamp StampOfCatalogue(const std::string& databasePath);

}  // namespace velto

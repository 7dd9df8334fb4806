/*
 * Takes inode, size and modification time of the database and of its "-wal" file, one stat each,
 * so that two stamps can be compared; a missing file keeps the defaults.
 */
#include "catalogue/CatalogueStamp.h"

#include <sys/stat.h>

namespace velto {

namespace {

CatalogueStamp::File StampOf(const std::string& path) {
  CatalogueStamp::File file;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return file;  // missing: size -1
  file.inode = info.st_ino;
  file.size = info.st_size;
  file.mtimeNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return file;
}

}  // namespace

CatalogueStamp StampOfCatalogue(const std::string& databasePath) {
  return CatalogueStamp{StampOf(databasePath), StampOf(databasePath + "-wal")};
}

}  // namespace velto

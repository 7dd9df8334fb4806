#pragma once
// The in-memory copy of every album, read by connection threads and
// replaced by the user-interface thread after each change.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/FolderRecord.h"

namespace velto {

class CCatalog;

class CAlbumListCache {
 public:
  // Loads every album from the catalogue, then swaps the new list in under
  // the cache's lock, so that readers neither see a half-made list nor wait
  // for the catalogue. When the catalogue fails the old list stays and
  // error says why. Returns the result of ListAlbums.
  int Refresh(CCatalog& catalog, std::string& error);
  // Replaces the rows.
  void Replace(std::vector<FolderRecord> rows);
  // Calls visit with the rows while holding the lock; visit must not call
  // the catalogue or this cache.
  void Visit(const std::function<void(const std::vector<FolderRecord>&)>& visit) const;
  std::size_t Count() const;

 private:
  mutable std::mutex m_cs;  // g_csAlbumList
  std::vector<FolderRecord> m_rows;
};

}  // namespace velto

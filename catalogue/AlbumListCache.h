#pragma once
// The in-memory copy of every album, read by connection threads and
// replaced by the user-interface thread after each change.

#include <functional>
#include <mutex>
#include <vector>

#include "catalogue/FolderRecord.h"

namespace velto {

class CCatalog;

class CAlbumListCache {
 public:
  // Reloads every album from the catalogue while holding the cache's lock,
  // so that no reader sees a half-made list. The cache's lock is taken
  // before the catalogue's, never the other way round. When the catalogue
  // fails the cache is left empty. Returns the result of ListAlbums.
  int Refresh(CCatalog& catalog);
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

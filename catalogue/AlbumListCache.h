#pragma once
// The in-memory copy of every album, read by connection threads and
// replaced by the user-interface thread after each change.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/CatalogueStamp.h"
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
  // Refreshes when the catalogue file changed since the last Refresh (in
  // this process or another: a command, a second window); nothing while
  // the rows came from Replace. Cheap when nothing changed.
  void RefreshWhenChanged(CCatalog& catalog);
  // Replaces the rows; they stay until the next Refresh.
  void Replace(std::vector<FolderRecord> rows);
  // Calls visit with the rows while holding the lock; visit must not call
  // the catalogue or this cache.
  void Visit(const std::function<void(const std::vector<FolderRecord>&)>& visit) const;
  std::size_t Count() const;

 private:
  mutable std::mutex m_cs;  // g_csAlbumList
  std::vector<FolderRecord> m_rows;
  bool m_bFollowsCatalogue = false;  // the rows are the catalogue's, as of m_stamp
  CatalogueStamp m_stamp;
};

}  // namespace velto

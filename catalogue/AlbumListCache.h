#pragma once
// The in-memory copy of every album, read by the requests' threads and
// replaced by the user-interface thread after each change.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/Catalog.h"
#include "catalogue/CatalogueStamp.h"
#include "catalogue/FolderRecord.h"
#include "platform/FileWriteWatch.h"

namespace velto {

class CCatalog;

class CAlbumListCache {
 public:
  // Loads every album from the catalogue, then swaps the new list in under
  // the cache's lock, so that readers neither see a half-made list nor wait
  // for the catalogue. When the catalogue fails the old list stays and
  // error says why. Returns the result of ListAlbums.
  CatalogResult Refresh(CCatalog& catalog, std::string& error);
  // Refreshes when the catalogue file changed since the last Refresh (in
  // this process or another: a command, a second window); nothing while
  // the rows came from Replace. Called for every request: while the
  // catalogue's folder is watched, a look with no write since costs one
  // ioctl and no lock.
  void RefreshWhenChanged(CCatalog& catalog);
  // Replaces the rows; they stay until the next Refresh.
  void Replace(std::vector<FolderRecord> rows);
  // Calls visit with the rows while holding the lock; visit must not call
  // the catalogue or this cache.
  void Visit(const std::function<void(const std::vector<FolderRecord>&)>& visit) const;
  std::size_t Count() const;

 private:
  // The watch of the catalogue's files, made at the first Refresh; null
  // while none has been made, or for another catalogue than the one given.
  CFileWriteWatch* WatchFor(const std::string& databasePath);

  mutable std::mutex m_cs;  // the rows
  std::vector<FolderRecord> m_rows;
  // The rows are the catalogue's, as of m_stamp and of the watch's
  // generation m_nGeneration; read without the lock by the look of each
  // request, written under it.
  std::atomic<bool> m_bFollowsCatalogue{false};
  std::atomic<std::uint64_t> m_nGeneration{0};
  CatalogueStamp m_stamp;
  std::once_flag m_watchMade;
  std::unique_ptr<CFileWriteWatch> m_pWatch;  // set once, inside m_watchMade
  std::string m_strWatchedPath;
};

}  // namespace velto

#include "catalogue/AlbumListCache.h"

#include <string>

#include "catalogue/Catalog.h"
#include "platform/FullPath.h"

namespace velto {

CFileWriteWatch* CAlbumListCache::WatchFor(const std::string& databasePath) {
  std::call_once(m_watchMade, [&] {
    // The write-ahead log takes every commit; the database file its
    // checkpoints, and a replacement of the whole catalogue.
    const std::string name = FileNameOf(databasePath);
    m_pWatch = std::make_unique<CFileWriteWatch>(FolderOf(databasePath), std::vector<std::string>{name, name + "-wal"});
    m_strWatchedPath = databasePath;
  });
  return m_strWatchedPath == databasePath ? m_pWatch.get() : nullptr;
}

CatalogResult CAlbumListCache::Refresh(CCatalog& catalog, std::string& error) {
  // Both taken first: a commit that lands while the list loads makes the
  // next look see a change, never miss one.
  CFileWriteWatch* watch = WatchFor(catalog.DatabasePath());
  const std::uint64_t generation = watch ? watch->Generation() : 0;
  const CatalogueStamp stamp = StampOfCatalogue(catalog.DatabasePath());
  // Loaded without the lock, so readers never wait for the catalogue.
  std::vector<FolderRecord> rows;
  const CatalogResult result = catalog.ListAlbums(rows, error);
  // No album at all is a list too; anything else is a failure.
  if (result != kCatalogOk && result != kNothingFound) return result;
  std::lock_guard lock(m_cs);
  m_rows.swap(rows);
  m_stamp = stamp;
  m_nGeneration.store(generation);
  m_bFollowsCatalogue.store(true);
  return result;
}

void CAlbumListCache::RefreshWhenChanged(CCatalog& catalog) {
  if (!m_bFollowsCatalogue.load()) return;
  CFileWriteWatch* watch = WatchFor(catalog.DatabasePath());
  if (watch && watch->IsWatching()) {
    if (watch->Generation() == m_nGeneration.load()) return;
  } else {
    // Looked at outside the lock, so requests wait on each other only for
    // the comparison.
    const CatalogueStamp now = StampOfCatalogue(catalog.DatabasePath());
    std::lock_guard lock(m_cs);
    if (!m_bFollowsCatalogue.load() || now == m_stamp) return;
  }
  std::string error;
  Refresh(catalog, error);  // a failure keeps the old list, as at start
}

void CAlbumListCache::Replace(std::vector<FolderRecord> rows) {
  std::lock_guard lock(m_cs);
  m_rows = std::move(rows);
  m_bFollowsCatalogue.store(false);
}

void CAlbumListCache::Visit(const std::function<void(const std::vector<FolderRecord>&)>& visit) const {
  std::lock_guard lock(m_cs);
  visit(m_rows);
}

std::size_t CAlbumListCache::Count() const {
  std::lock_guard lock(m_cs);
  return m_rows.size();
}

}  // namespace velto

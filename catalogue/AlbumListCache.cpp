#include "catalogue/AlbumListCache.h"

#include <string>

#include "catalogue/Catalog.h"

namespace velto {

int CAlbumListCache::Refresh(CCatalog& catalog, std::string& error) {
  // Taken first: a commit that lands while the list loads makes the next
  // look see a change, never miss one.
  const CatalogueStamp stamp = StampOfCatalogue(catalog.DatabasePath());
  // Loaded without the lock, so readers never wait for the catalogue.
  std::vector<FolderRecord> rows;
  int result = catalog.ListAlbums(rows, error);
  // No album at all is a list too; anything else is a failure.
  if (result != kCatalogOk && result != kNothingFound) return result;
  std::lock_guard lock(m_cs);
  m_rows.swap(rows);
  m_bFollowsCatalogue = true;
  m_stamp = stamp;
  return result;
}

void CAlbumListCache::RefreshWhenChanged(CCatalog& catalog) {
  // Looked at outside the lock, so requests wait on each other only for
  // the comparison.
  const CatalogueStamp now = StampOfCatalogue(catalog.DatabasePath());
  {
    std::lock_guard lock(m_cs);
    if (!m_bFollowsCatalogue || now == m_stamp) return;
  }
  std::string error;
  Refresh(catalog, error);  // a failure keeps the old list, as at start
}

void CAlbumListCache::Replace(std::vector<FolderRecord> rows) {
  std::lock_guard lock(m_cs);
  m_rows = std::move(rows);
  m_bFollowsCatalogue = false;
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

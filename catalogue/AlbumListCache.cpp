#include "catalogue/AlbumListCache.h"

#include <string>

#include "catalogue/Catalog.h"

namespace velto {

int CAlbumListCache::Refresh(CCatalog& catalog, std::string& error) {
  // Loaded without the lock, so readers never wait for the catalogue.
  std::vector<FolderRecord> rows;
  int result = catalog.ListAlbums(rows, error);
  // No album at all is a list too; anything else is a failure.
  if (result != kCatalogOk && result != kNothingFound) return result;
  std::lock_guard lock(m_cs);
  m_rows.swap(rows);
  return result;
}

void CAlbumListCache::Replace(std::vector<FolderRecord> rows) {
  std::lock_guard lock(m_cs);
  m_rows = std::move(rows);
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

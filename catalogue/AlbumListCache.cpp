#include "catalogue/AlbumListCache.h"

#include <string>

#include "catalogue/Catalog.h"

namespace velto {

int CAlbumListCache::Refresh(CCatalog& catalog) {
  std::lock_guard lock(m_cs);
  std::string error;
  return catalog.ListAlbums(m_rows, error);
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

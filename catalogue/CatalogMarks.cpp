// The owner's marks on photos: favourites and chosen covers, each a row by
// the photo's place.

#include <sqlite3.h>

#include <ctime>

#include "catalogue/Catalog.h"
#include "catalogue/Statement.h"

namespace velto {

// Returns kNothingFound for a place that is not Known, before the lock or the database is touched.
// Taking away a mark that is not there still gives kCatalogOk, since a DELETE that matches no row
// runs without error.
CatalogResult CCatalog::SetFavourite(const TagPlace& place, bool favourite, std::string& error) {
  if (!place.Known()) return kNothingFound;
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  // Marked again, it keeps the time it was first marked.
  CStatement change(m_pConnection, favourite ? "INSERT OR IGNORE INTO t_favourite (f_album, f_path, f_marked) "
                                               "VALUES (?1, ?2, ?3)"
                                             : "DELETE FROM t_favourite WHERE f_album = ?1 AND f_path = ?2");
  change.Bind(1, place.album);
  change.Bind(2, place.path);
  // Only the INSERT has a third parameter; the DELETE ends at ?2. The time is in whole seconds.
  if (favourite) change.Bind(3, static_cast<long long>(std::time(nullptr)));
  return change.Run() ? kCatalogOk : Failed(error);
}

CatalogResult CCatalog::IsFavourite(const TagPlace& place, bool& favourite, std::string& error) {
  favourite = false;
  if (!place.Known()) return kCatalogOk;
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CStatement query(m_pConnection, "SELECT 1 FROM t_favourite WHERE f_album = ?1 AND f_path = ?2");
  query.Bind(1, place.album);
  query.Bind(2, place.path);
  const int step = query.Step();
  // A step that gives neither a row nor the end is an error, and must not pass for "not a
  // favourite".
  if (step != SQLITE_ROW && step != SQLITE_DONE) return Failed(error);
  favourite = step == SQLITE_ROW;
  return kCatalogOk;
}

CatalogResult CCatalog::ListFavourites(int limit, std::vector<TagPlace>& places, std::string& error) {
  places.clear();
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  // Two photos marked within the same second have equal f_marked, so rowid puts the later row
  // first. SQLite reads a negative limit as no limit.
  CStatement query(m_pConnection,
                   "SELECT f_album, f_path FROM t_favourite ORDER BY f_marked DESC, rowid DESC LIMIT ?1");
  query.Bind(1, static_cast<long long>(limit));
  int step;
  while ((step = query.Step()) == SQLITE_ROW)
    places.push_back({query.Text(0).value_or(""), query.Text(1).value_or("")});
  if (step != SQLITE_DONE) {
    // The rows read before the failure are dropped, so a caller gets the whole list or none of it.
    places.clear();
    return Failed(error);
  }
  return places.empty() ? kNothingFound : kCatalogOk;
}

// An empty photo takes the cover away, also when there was none. An empty folder is accepted as a
// key of its own; only an empty album is refused.
CatalogResult CCatalog::SetCover(const std::string& album, const std::string& folder, const std::string& photo,
                                 std::string& error) {
  if (album.empty()) return kNothingFound;
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  // The upsert keeps one row for an album and folder: a second cover overwrites f_photo in place.
  // SQLite accepts this ON CONFLICT only with a unique key on those two columns.
  CStatement change(m_pConnection, photo.empty()
                                       ? "DELETE FROM t_cover WHERE f_album = ?1 AND f_folder = ?2"
                                       : "INSERT INTO t_cover (f_album, f_folder, f_photo) VALUES (?1, ?2, ?3) "
                                         "ON CONFLICT (f_album, f_folder) DO UPDATE SET f_photo = ?3");
  change.Bind(1, album);
  change.Bind(2, folder);
  if (!photo.empty()) change.Bind(3, photo);
  return change.Run() ? kCatalogOk : Failed(error);
}

CatalogResult CCatalog::GetCover(const std::string& album, const std::string& folder, std::string& photo,
                                 std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CStatement query(m_pConnection, "SELECT f_photo FROM t_cover WHERE f_album = ?1 AND f_folder = ?2");
  query.Bind(1, album);
  query.Bind(2, folder);
  const int step = query.Step();
  // Here, as on an error, photo keeps what the caller had in it, so it counts only with
  // kCatalogOk.
  if (step == SQLITE_DONE) return kNothingFound;
  if (step != SQLITE_ROW) return Failed(error);
  photo = query.Text(0).value_or("");
  return kCatalogOk;
}

}  // namespace velto

// The album operations of CCatalog.

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "catalogue/AlbumId.h"
#include "catalogue/Catalog.h"
#include "catalogue/Statement.h"
#include "catalogue/Transaction.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

// Adds, changes, deletes and lists the albums in t_folder. Each public method locks m_cs, opens
// the shared connection on first use, and then works through prepared statements. Adding,
// modifying and moving an album check first and write afterwards inside one immediate transaction,
// and the write counts only once Commit succeeds. Where several rows share an id or a name, the
// lowest rowid is the one worked on. The folder test passes an error_code, so a path that cannot
// be examined counts as no folder instead of throwing.
bool IsExistingFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

// Ids come from the clock, so two albums added within one millisecond would
// share one, and editing or removing either would touch both. The next free
// millisecond is taken instead; the transaction keeps it free until the insert.
std::optional<std::string> CCatalog::UnusedAlbumId() {
  // Needs m_cs, an open connection and the caller's transaction. An id holds no year, so an album
  // made at the same moment of another year can also occupy it. If the id ending in _00123 is
  // taken, the next try ends in _00124; the search covers 1000 milliseconds, about one second
  // ahead, and then gives up with nullopt.
  auto moment = std::chrono::system_clock::now();
  for (int attempt = 0; attempt < 1000; ++attempt, moment += std::chrono::milliseconds(1)) {
    std::string id = NewAlbumId(moment);
    CStatement used(m_pConnection, "SELECT 1 FROM t_folder WHERE f_id = ?1 LIMIT 1");
    used.Bind(1, id);
    const int step = used.Step();
    if (step == SQLITE_DONE) return id;
    // Neither a row nor the end of the rows: the query failed, and trying later ids would not
    // help.
    if (step != SQLITE_ROW) return std::nullopt;
  }
  return std::nullopt;
}

CatalogResult CCatalog::AddAlbum(const std::string& name, const std::string& folder, const std::string& description,
                                 std::string& error) {
  std::lock_guard lock(m_cs);
  // kCatalogOk is 0, so the branch is entered only when opening failed, with error already handled
  // there.
  if (CatalogResult result = OpenConnection(error)) return result;
  // Declared after the lock and before the statements, so on every return the statements are
  // destroyed first, then the transaction, and the mutex is released last.
  CImmediateTransaction transaction(m_pConnection);
  if (!transaction.Begin()) return Failed(error);

  CStatement taken(m_pConnection, "SELECT 1 FROM t_folder WHERE f_alias = ?1 LIMIT 1");
  taken.Bind(1, name);
  const int step = taken.Step();
  if (step == SQLITE_ROW) {
    error = kAlbumNameTakenText;
    return kAlbumNameTaken;
  }
  if (step != SQLITE_DONE) return Failed(error);

  std::optional<std::string> id = UnusedAlbumId();
  if (!id) return Failed(error);
  CStatement insert(m_pConnection,
                    "INSERT INTO t_folder (f_id, f_alias, f_directory, f_descript) VALUES (?1, ?2, ?3, ?4)");
  insert.Bind(1, *id);
  insert.Bind(2, name);
  insert.Bind(3, folder);
  insert.Bind(4, description);
  if (!insert.Run() || !transaction.Commit()) return Failed(error);
  return kCatalogOk;
}

CatalogResult CCatalog::ModifyAlbum(const std::string& id, const std::string& name, const std::string& folder,
                                    const std::string& description, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CImmediateTransaction transaction(m_pConnection);
  if (!transaction.Begin()) return Failed(error);

  CStatement target(m_pConnection, "SELECT rowid FROM t_folder WHERE f_id = ?1 ORDER BY rowid LIMIT 1");
  target.Bind(1, id);
  // Stays empty when no album has the id. The clash query then gets null for ?2, and as "rowid IS
  // NOT NULL" holds for every row, a name in use gives kAlbumNameTaken before the missing id can
  // give kNothingFound.
  std::optional<long long> row;
  const int found = target.Step();
  if (found == SQLITE_ROW)
    row = target.Integer(0);
  else if (found != SQLITE_DONE)
    return Failed(error);

  // Only the row being changed may hold the name already. Excluding every
  // row with this id instead would let two albums that share an id end up
  // with one name.
  CStatement taken(m_pConnection, "SELECT 1 FROM t_folder WHERE f_alias = ?1 AND rowid IS NOT ?2 LIMIT 1");
  // An album saved under its present name passes: if it is row 4, row 4 is left out of the search.
  taken.Bind(1, name);
  if (row)
    taken.Bind(2, *row);
  else
    taken.BindNull(2);
  const int clash = taken.Step();
  if (clash == SQLITE_ROW) {
    error = kAlbumNameTakenText;
    return kAlbumNameTaken;
  }
  if (clash != SQLITE_DONE) return Failed(error);
  if (!row) return kNothingFound;

  CStatement update(m_pConnection,
                    "UPDATE t_folder SET f_alias = ?1, f_directory = ?2, f_descript = ?3 WHERE rowid = ?4");
  update.Bind(1, name);
  update.Bind(2, folder);
  update.Bind(3, description);
  update.Bind(4, *row);
  if (!update.Run() || !transaction.Commit()) return Failed(error);
  return kCatalogOk;
}

CatalogResult CCatalog::DeleteAlbum(const std::string& name, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  // One statement, so the search and the deletion are one atomic step.
  CStatement remove(m_pConnection,
                    "DELETE FROM t_folder WHERE rowid = "
                    "(SELECT rowid FROM t_folder WHERE f_alias = ?1 ORDER BY rowid LIMIT 1)");
  remove.Bind(1, name);
  if (!remove.Run()) return Failed(error);
  // The count belongs to the DELETE just run, because m_cs keeps other operations off this
  // connection until the return.
  return sqlite3_changes(m_pConnection) == 0 ? kNoAlbumWithName : kCatalogOk;
}

CatalogResult CCatalog::ListAlbums(std::vector<FolderRecord>& albums, std::string& error) {
  albums.clear();
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CStatement list(m_pConnection, "SELECT f_id, f_alias, f_directory, f_descript FROM t_folder ORDER BY rowid");
  int step;
  while ((step = list.Step()) == SQLITE_ROW) {
    FolderRecord& record = albums.emplace_back();
    // A column without text becomes an empty string, so a null in the row does not stop the
    // listing.
    SetRecordText(record.f_id, list.Text(0).value_or(""));
    SetRecordText(record.f_alias, list.Text(1).value_or(""));
    SetRecordText(record.f_directory, list.Text(2).value_or(""));
    SetRecordText(record.f_descript, list.Text(3).value_or(""));
  }
  // A failure halfway drops the rows read so far, so a caller never takes part of the list for the
  // whole.
  if (step != SQLITE_DONE) {
    albums.clear();
    return Failed(error);
  }
  return albums.empty() ? kNothingFound : kCatalogOk;
}

CatalogResult CCatalog::SetAlbumFolder(const std::string& id, const std::string& folder, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CImmediateTransaction transaction(m_pConnection);
  if (!transaction.Begin()) return Failed(error);

  CStatement target(m_pConnection, "SELECT rowid, f_directory FROM t_folder WHERE f_id = ?1 ORDER BY rowid LIMIT 1");
  target.Bind(1, id);
  const int found = target.Step();
  if (found == SQLITE_DONE) return kNothingFound;
  if (found != SQLITE_ROW) return Failed(error);
  const std::optional<std::string> stored = target.Text(1);
  // A folder that differs only in letter case keeps its stored spelling, but only while it exists
  // on disk. With "C:\Photos" stored and present, "c:\photos" changes nothing; a null or vanished
  // folder is overwritten even by an equal path.
  if (stored && EqualsNoCase(*stored, folder) && IsExistingFolder(*stored)) return kCatalogOk;

  CStatement update(m_pConnection, "UPDATE t_folder SET f_directory = ?1 WHERE rowid = ?2");
  update.Bind(1, folder);
  update.Bind(2, target.Integer(0));
  if (!update.Run() || !transaction.Commit()) return Failed(error);
  return kCatalogOk;
}

}  // namespace velto

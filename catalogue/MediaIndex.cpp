/*
 * Keeps rows for the files of album folders in SQLite, and answers from them what a folder holds,
 * what a tree adds up to and what was taken in a month or year. The writer and the readers each
 * have a connection with its own mutex, opened and brought up to the schema on first use. A folder
 * is replaced in one transaction: rows of vanished files go, new ones come in, vanished
 * sub-folders are dropped as trees, and last the folder is marked in t_media_folder. Readers test
 * that mark to tell an empty folder from one not yet written. Paths are stored whole from the
 * album's folder down and cut back to plain names when read.
 */
#include "catalogue/MediaIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <string_view>
#include <unordered_set>

#include "catalogue/Catalog.h"
#include "catalogue/MediaTimeline.h"
#include "catalogue/SchemaStep.h"
#include "catalogue/Statement.h"
#include "catalogue/Transaction.h"

namespace velto {

namespace {

// A file's folder is kept beside its path so that one folder's rows, and
// everything below a folder, are one range of an index each. A folder's
// parent names it among its parent's sub-folders ("" for the album's
// own folder's, none for the album's own folder).
constexpr const char* kMediaSchema =
    "CREATE TABLE t_media (f_album TEXT NOT NULL COLLATE NOCASE, f_path TEXT NOT NULL, "
    "f_folder TEXT NOT NULL, f_size INTEGER NOT NULL, f_write INTEGER NOT NULL, f_kind INTEGER NOT NULL, "
    "f_width INTEGER, f_height INTEGER, f_duration INTEGER, f_taken INTEGER NOT NULL, "
    "f_latitude REAL, f_longitude REAL, PRIMARY KEY (f_album, f_path)) WITHOUT ROWID;"
    "CREATE INDEX ix_media_folder ON t_media (f_album, f_folder, f_kind, f_path);"
    "CREATE INDEX ix_media_taken ON t_media (f_taken);"
    "CREATE TABLE t_media_folder (f_album TEXT NOT NULL COLLATE NOCASE, f_folder TEXT NOT NULL, "
    "f_parent TEXT, PRIMARY KEY (f_album, f_folder)) WITHOUT ROWID;"
    "CREATE INDEX ix_media_folder_parent ON t_media_folder (f_album, f_parent);";
constexpr const char* kMediaPresence = "SELECT 1 FROM sqlite_master WHERE name = 't_media'";
// A folder's first photo taken, and the counts of a folder and all below
// it, read from the index alone.
constexpr const char* kTakenInFolderSchema =
    "CREATE INDEX IF NOT EXISTS ix_media_folder_taken ON t_media (f_album, f_folder, f_kind, f_taken);";
// A presence test of its own: a catalogue that already has t_media would pass the first test and
// never get this index.
constexpr const char* kTakenInFolderPresence = "SELECT 1 FROM sqlite_master WHERE name = 'ix_media_folder_taken'";

// The rows of a folder (?2) and of everything below it: of the album's own
// folder, all of the album's; of another, one range of a folder index, from
// its name to the names that start with it and a '0' ('0' follows '/'),
// less the folders beside it ("2022 copy" sorts between "2022" and "2022/").
std::string InTree(const std::string& folder) {
  // Both forms name ?2, so callers bind the folder the same way in either case. For "2022" the
  // range runs from "2022" up to "20220": "2022/05" lies in it and is kept, while "2022 copy" lies
  // in it too but is neither equal to "2022" nor at or above "2022/".
  return folder.empty() ? "?2 = ''"
                        : "f_folder >= ?2 AND f_folder < ?2 || '0' AND (f_folder = ?2 OR f_folder >= ?2 || '/')";
}

// "a/b" gives "a", "a" gives "" and "" gives none, which WriteFolder stores as a NULL parent. No
// folder is thus listed as a sub-folder of itself.
std::optional<std::string> ParentOf(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  const std::size_t slash = folder.rfind('/');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

// Midnight UTC on the first of the month. Month may be 13, for the end of December: 2023 and 13
// give tm_year 123 + 1 and tm_mon 0, which is 1 January 2024.
std::int64_t StartOfMonth(int year, int month) {
  std::tm fields{};
  fields.tm_year = year - 1900 + (month - 1) / 12;
  fields.tm_mon = (month - 1) % 12;
  fields.tm_mday = 1;
  return static_cast<std::int64_t>(timegm(&fields));
}

}  // namespace

std::string JoinInside(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// The tables come first, because the second step builds its index on t_media. The first failure
// ends the work and its SQLite code is returned.
int AddMediaIndexSchema(sqlite3* db) {
  const int result = AddSchemaOnce(db, kMediaPresence, kMediaSchema);
  if (result != SQLITE_OK) return result;
  const int folderDates = AddSchemaOnce(db, kTakenInFolderPresence, kTakenInFolderSchema);
  return folderDates == SQLITE_OK ? AddMediaNamesSchema(db) : folderDates;
}

// A connection that was never opened is still null, and closing null does nothing.
CMediaIndex::~CMediaIndex() {
  sqlite3_close_v2(m_writer.db);
  sqlite3_close_v2(m_reader.db);
}

// The caller must hold the connection's mutex. The handle is put into connection only after every
// step has succeeded, so after a failure the next call starts afresh. Without SQLITE_OPEN_CREATE a
// missing file is an error and is not made here.
int CMediaIndex::Open(Connection& connection) {
  if (connection.db != nullptr) return SQLITE_OK;
  const std::string& path = m_catalog.DatabasePath();
  if (path.empty()) return SQLITE_CANTOPEN;
  sqlite3* db = nullptr;
  int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // SQLite hands out a handle even when opening fails, unless it has no memory for one. Any other
  // failed open therefore falls through to the close below.
  if (db == nullptr) return SQLITE_NOMEM;
  if (result == SQLITE_OK) result = sqlite3_busy_timeout(db, kCatalogBusyTimeoutMs);
  if (result == SQLITE_OK) result = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  // The index is made again from the folders should a crash lose its last
  // commits: no wait for the disk at each one.
  if (result == SQLITE_OK) result = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (result == SQLITE_OK) result = AddMediaIndexSchema(db);
  if (result == SQLITE_OK) result = AddMediaTimelineSchema(db);
  if (result == SQLITE_OK) result = AddMediaPositionIndex(db);
  if (result != SQLITE_OK) {
    sqlite3_close_v2(db);
    return result;
  }
  connection.db = db;
  return SQLITE_OK;
}

bool CMediaIndex::Known(sqlite3* db, const MediaFolder& folder) {
  CStatement known(db, "SELECT 1 FROM t_media_folder WHERE f_album = ?1 AND f_folder = ?2");
  known.Bind(1, folder.album);
  known.Bind(2, folder.folder);
  return known.Step() == SQLITE_ROW;
}

// Runs inside the caller's transaction, as rows, folder marks and names must go together. A table
// name cannot be a bound parameter, so it is joined into the text from this fixed list.
int CMediaIndex::DropTree(sqlite3* db, const MediaFolder& folder) {
  for (const char* table : {"t_media", "t_media_folder"}) {
    const std::string sql = std::string("DELETE FROM ") + table + " WHERE f_album = ?1 AND " + InTree(folder.folder);
    CStatement drop(db, sql.c_str());
    drop.Bind(1, folder.album);
    drop.Bind(2, folder.folder);
    if (!drop.Run()) return kDatabaseError;
  }
  return DropNames(db, folder);
}

// The rows in the database must match keep and subfolders once this ends, so a file that is
// unchanged needs its name in keep but no entry in rows. Each failure returns before the Commit at
// the end.
int CMediaIndex::WriteFolder(const MediaFolder& folder, const std::vector<MediaRow>& rows,
                             const std::vector<std::string>& keep, const std::vector<std::string>& subfolders) {
  std::lock_guard lock(m_writer.cs);
  if (Open(m_writer) != SQLITE_OK) return kDatabaseError;
  sqlite3* db = m_writer.db;
  CImmediateTransaction transaction(db);
  if (!transaction.Begin()) return kDatabaseError;

  // The paths are read out in full, in a scope that ends the SELECT, before any row is deleted:
  // SQLite does not define whether a running SELECT sees changes made to its table.
  std::vector<std::string> stored;
  {
    CStatement names(db, "SELECT f_path FROM t_media WHERE f_album = ?1 AND f_folder = ?2");
    names.Bind(1, folder.album);
    names.Bind(2, folder.folder);
    while (names.Step() == SQLITE_ROW) stored.push_back(names.Text(0).value_or(""));
  }
  // Length of the folder and its slash, cut from a stored path to get the plain name that keep
  // holds. For "2022/05" it is 8, which turns "2022/05/a.jpg" into "a.jpg"; paths in the album's
  // own folder have no prefix.
  const std::size_t skip = folder.folder.empty() ? 0 : folder.folder.size() + 1;
  // Looked up once a stored row: a folder may hold a hundred thousand.
  const std::unordered_set<std::string_view> kept(keep.begin(), keep.end());
  CStatement gone(db, "DELETE FROM t_media WHERE f_album = ?1 AND f_path = ?2");
  std::vector<std::string> goneNames;
  for (std::string& path : stored) {
    if (kept.contains(std::string_view(path).substr(skip))) continue;
    // SQLite refuses new bindings on a statement that has been stepped until it is reset.
    gone.Reset();
    gone.Bind(1, folder.album);
    gone.Bind(2, path);
    if (!gone.Run()) return kDatabaseError;
    // Moved only now, since the lookup and the delete above both work from the path.
    goneNames.push_back(std::move(path));
  }
  if (DropNamesAt(db, folder.album, goneNames) != kCatalogOk) return kDatabaseError;
  CStatement put(db,
                 "INSERT OR REPLACE INTO t_media (f_album, f_path, f_folder, f_size, f_write, f_kind, f_width, "
                 "f_height, f_duration, f_taken, f_latitude, f_longitude) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                 "?9, ?10, ?11, ?12)");
  for (const MediaRow& row : rows) {
    put.Reset();
    put.Bind(1, folder.album);
    put.Bind(2, JoinInside(folder.folder, row.name));
    put.Bind(3, folder.folder);
    put.Bind(4, static_cast<long long>(row.size));
    put.Bind(5, static_cast<long long>(row.writeTime));
    put.Bind(6, static_cast<long long>(row.kind));
    // Unknown sizes stay unbound and so are stored as NULL, width and height together or not at
    // all. That needs Reset to clear the bindings of the row before, as sqlite3_reset by itself
    // keeps them.
    if (row.width > 0 && row.height > 0) {
      put.Bind(7, static_cast<long long>(row.width));
      put.Bind(8, static_cast<long long>(row.height));
    }
    // A duration of 0 is stored as known; only a negative one becomes NULL, which ReadRows turns
    // back into -1.
    if (row.durationMs >= 0) put.Bind(9, static_cast<long long>(row.durationMs));
    put.Bind(10, static_cast<long long>(row.takenSeconds));
    if (row.position) {
      put.Bind(11, row.position->first);
      put.Bind(12, row.position->second);
    }
    if (!put.Run()) return kDatabaseError;
  }
  if (PutNames(db, folder, rows) != kCatalogOk) return kDatabaseError;

  std::vector<std::string> storedFolders;
  {
    CStatement below(db, "SELECT f_folder FROM t_media_folder WHERE f_album = ?1 AND f_parent = ?2");
    below.Bind(1, folder.album);
    below.Bind(2, folder.folder);
    while (below.Step() == SQLITE_ROW) storedFolders.push_back(below.Text(0).value_or(""));
  }
  const std::unordered_set<std::string_view> keptFolders(subfolders.begin(), subfolders.end());
  // The same skip works here: under "2022" the child "2022/05" is compared as "05", so subfolders
  // holds plain names. The drop takes the child's whole tree, as deeper folders have other parents
  // and are not in this list.
  for (const std::string& child : storedFolders) {
    if (keptFolders.contains(std::string_view(child).substr(skip))) continue;
    if (DropTree(db, {folder.album, child}) != kCatalogOk) return kDatabaseError;
  }
  // The mark is written even when the folder has no files, which is what lets FolderRows answer an
  // empty folder with kCatalogOk. A folder marked before keeps its row.
  CStatement mark(db, "INSERT OR IGNORE INTO t_media_folder (f_album, f_folder, f_parent) VALUES (?1, ?2, ?3)");
  mark.Bind(1, folder.album);
  mark.Bind(2, folder.folder);
  if (std::optional<std::string> parent = ParentOf(folder.folder)) mark.Bind(3, *parent);
  if (!mark.Run()) return kDatabaseError;
  return transaction.Commit() ? kCatalogOk : kDatabaseError;
}

// The folder's mark goes with its rows, so afterwards FolderRows and Summarize answer
// kNothingFound for it.
int CMediaIndex::DropFolder(const MediaFolder& folder) {
  std::lock_guard lock(m_writer.cs);
  if (Open(m_writer) != SQLITE_OK) return kDatabaseError;
  CImmediateTransaction transaction(m_writer.db);
  if (!transaction.Begin() || DropTree(m_writer.db, folder) != kCatalogOk) return kDatabaseError;
  return transaction.Commit() ? kCatalogOk : kDatabaseError;
}

// Adds to folders without clearing it. An index with no folders gives kCatalogOk, not
// kNothingFound.
int CMediaIndex::Folders(std::vector<MediaFolder>& folders) {
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  CStatement all(m_reader.db, "SELECT f_album, f_folder FROM t_media_folder ORDER BY f_album, f_folder");
  int step;
  while ((step = all.Step()) == SQLITE_ROW) folders.push_back({all.Text(0).value_or(""), all.Text(1).value_or("")});
  return step == SQLITE_DONE ? kCatalogOk : kDatabaseError;
}

// Adds to rows without clearing it. kNothingFound means the folder has no mark; a marked folder
// without files gives kCatalogOk and no rows.
int CMediaIndex::FolderRows(const MediaFolder& folder, std::vector<MediaRow>& rows, bool births) {
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  sqlite3* db = m_reader.db;
  // One read transaction: the rows and the mark agree.
  CStatement begin(db, "BEGIN");
  if (!begin.Run()) return kDatabaseError;
  int result = kNothingFound;
  if (Known(db, folder)) {
    // The LEFT JOIN keeps files that have no row in t_media_name. The birth time comes last, so
    // the columns before it have the same numbers in both queries.
    CStatement read(db, births ? "SELECT m.f_path, m.f_size, m.f_write, m.f_kind, m.f_width, m.f_height, m.f_duration, "
                                 "m.f_taken, m.f_latitude, m.f_longitude, n.f_birth FROM t_media m "
                                 "LEFT JOIN t_media_name n ON n.f_album = m.f_album AND n.f_path = m.f_path "
                                 "WHERE m.f_album = ?1 AND m.f_folder = ?2"
                               : "SELECT f_path, f_size, f_write, f_kind, f_width, f_height, f_duration, f_taken, "
                                 "f_latitude, f_longitude FROM t_media WHERE f_album = ?1 AND f_folder = ?2");
    read.Bind(1, folder.album);
    read.Bind(2, folder.folder);
    const std::size_t skip = folder.folder.empty() ? 0 : folder.folder.size() + 1;
    const int step = ReadRows(read, skip, rows, births);
    result = step == SQLITE_DONE ? kCatalogOk : kDatabaseError;
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return result;
}

// Columns are read by number, so each statement passed in must select them in this order, with
// f_birth eleventh when births is set. The last step's code is returned, and only SQLITE_DONE
// means that all rows were read.
int CMediaIndex::ReadRows(CStatement& read, std::size_t skip, std::vector<MediaRow>& rows, bool births) {
  int step;
  while ((step = read.Step()) == SQLITE_ROW) {
    MediaRow row;
    row.name = read.Text(0).value_or("").substr(skip);
    row.size = static_cast<std::uint64_t>(read.Integer(1));
    row.writeTime = static_cast<std::uint64_t>(read.Integer(2));
    row.kind = read.Integer(3) == static_cast<int>(MediaKind::Video) ? MediaKind::Video : MediaKind::Photo;
    row.width = static_cast<int>(read.Integer(4));
    row.height = static_cast<int>(read.Integer(5));
    row.durationMs = read.IsNull(6) ? -1 : read.Integer(6);
    row.takenSeconds = read.Integer(7);
    // A position needs both halves; with either one NULL the row has none.
    if (!read.IsNull(8) && !read.IsNull(9)) row.position = std::make_pair(read.Real(8), read.Real(9));
    if (births) row.birthSeconds = read.Integer(10);
    rows.push_back(std::move(row));
  }
  return step;
}

// A name the index does not hold adds no row and is no error. The folder's mark is not looked at,
// so an unknown folder also gives kCatalogOk.
int CMediaIndex::NamedRows(const MediaFolder& folder, const std::vector<std::string>& names,
                           std::vector<MediaRow>& rows) {
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  CStatement read(m_reader.db,
                  "SELECT f_path, f_size, f_write, f_kind, f_width, f_height, f_duration, f_taken, f_latitude, "
                  "f_longitude FROM t_media WHERE f_album = ?1 AND f_path = ?2");
  const std::size_t skip = folder.folder.empty() ? 0 : folder.folder.size() + 1;
  for (const std::string& name : names) {
    read.Reset();
    read.Bind(1, folder.album);
    read.Bind(2, JoinInside(folder.folder, name));
    if (ReadRows(read, skip, rows) != SQLITE_DONE) return kDatabaseError;
  }
  return kCatalogOk;
}

// Photos, videos and the cover are taken from the whole tree, but folders counts direct children
// only. The transaction makes all these reads see one state of the index.
int CMediaIndex::Summarize(const MediaFolder& folder, MediaSummary& summary) {
  summary = {};
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  sqlite3* db = m_reader.db;
  CStatement begin(db, "BEGIN");
  if (!begin.Run()) return kDatabaseError;
  int result = kNothingFound;
  // The statements live inside this block so that they end before the COMMIT; the cover's is
  // stepped once and would otherwise still be open.
  if (Known(db, folder)) {
    result = kCatalogOk;
    const std::string count = std::string("SELECT f_kind, count(*) FROM t_media WHERE f_album = ?1 AND ") +
                              InTree(folder.folder) + " GROUP BY f_kind";
    CStatement kinds(db, count.c_str());
    kinds.Bind(1, folder.album);
    kinds.Bind(2, folder.folder);
    int step;
    // A kind with no files yields no group, and its count stays at the 0 set above.
    while ((step = kinds.Step()) == SQLITE_ROW) {
      (kinds.Integer(0) == static_cast<int>(MediaKind::Video) ? summary.videos : summary.photos) +=
          static_cast<std::uint64_t>(kinds.Integer(1));
    }
    if (step != SQLITE_DONE) result = kDatabaseError;
    CStatement folders(db, "SELECT count(*) FROM t_media_folder WHERE f_album = ?1 AND f_parent = ?2");
    folders.Bind(1, folder.album);
    folders.Bind(2, folder.folder);
    if (folders.Step() == SQLITE_ROW) summary.folders = static_cast<std::uint64_t>(folders.Integer(0));
    // The first photo taken, its own or below it; the path settles a tie.
    const std::string first = std::string("SELECT f_path FROM t_media WHERE f_album = ?1 AND f_kind = 1 AND ") +
                              InTree(folder.folder) + " ORDER BY f_taken, f_path LIMIT 1";
    // The query's f_kind = 1 is MediaKind::Photo, so a tree holding only videos has an empty
    // cover.
    CStatement cover(db, first.c_str());
    cover.Bind(1, folder.album);
    cover.Bind(2, folder.folder);
    if (cover.Step() == SQLITE_ROW) summary.cover = cover.Text(0).value_or("");
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return result;
}

int CMediaIndex::TakenIn(int year, int month, int limit, std::vector<MediaPlace>& places) {
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  // The range includes from and leaves out until, so a file taken at the very start of a month
  // belongs to that month alone. With month 0 it covers the whole year; for December the end is
  // month 13, which StartOfMonth carries into the next January.
  const std::int64_t from = month ? StartOfMonth(year, month) : StartOfMonth(year, 1);
  const std::int64_t until = month ? StartOfMonth(year, month + 1) : StartOfMonth(year + 1, 1);
  CStatement taken(m_reader.db,
                   "SELECT f_album, f_path FROM t_media WHERE f_taken >= ?1 AND f_taken < ?2 "
                   "ORDER BY f_taken DESC, f_path LIMIT ?3");
  taken.Bind(1, static_cast<long long>(from));
  taken.Bind(2, static_cast<long long>(until));
  taken.Bind(3, static_cast<long long>(limit));
  int step;
  while ((step = taken.Step()) == SQLITE_ROW)
    places.push_back({taken.Text(0).value_or(""), taken.Text(1).value_or("")});
  if (step != SQLITE_DONE) return kDatabaseError;
  return places.empty() ? kNothingFound : kCatalogOk;
}

}  // namespace velto

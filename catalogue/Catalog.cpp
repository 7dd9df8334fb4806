#include "catalogue/Catalog.h"

#include <sqlite3.h>

#include "catalogue/DatabaseError.h"
#include "catalogue/MediaIndex.h"
#include "catalogue/SchemaStep.h"
#include "catalogue/ShippedDatabase.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// A file of another schema is refused at open, not at its first query.
constexpr const char* kSchemaProbes[] = {
    "SELECT f_id, f_alias, f_directory, f_descript FROM t_folder LIMIT 0",
    "SELECT f_name, f_create, f_modify, f_tag FROM t_tag LIMIT 0",
};

int Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The full-text index of the tag texts lives beside t_tag, which stays as
// it is; the triggers keep it in step with every writer of the file.
constexpr const char* kTagSearchSchema =
    "CREATE VIRTUAL TABLE t_tag_search USING fts5(f_tag, content='t_tag', "
    "tokenize='unicode61 remove_diacritics 2');"
    "CREATE TRIGGER IF NOT EXISTS t_tag_search_insert AFTER INSERT ON t_tag BEGIN "
    "INSERT INTO t_tag_search (rowid, f_tag) VALUES (new.rowid, new.f_tag); END;"
    "CREATE TRIGGER IF NOT EXISTS t_tag_search_delete AFTER DELETE ON t_tag BEGIN "
    "INSERT INTO t_tag_search (t_tag_search, rowid, f_tag) VALUES ('delete', old.rowid, old.f_tag); END;"
    "CREATE TRIGGER IF NOT EXISTS t_tag_search_update AFTER UPDATE ON t_tag BEGIN "
    "INSERT INTO t_tag_search (t_tag_search, rowid, f_tag) VALUES ('delete', old.rowid, old.f_tag); "
    "INSERT INTO t_tag_search (rowid, f_tag) VALUES (new.rowid, new.f_tag); END;"
    "INSERT INTO t_tag_search (t_tag_search) VALUES ('rebuild');";
constexpr const char* kTagSearchPresence = "SELECT 1 FROM sqlite_master WHERE name = 't_tag_search'";

// Whether the query finds a row; result holds a failure to prepare it.
bool FindsRow(sqlite3* db, const char* query, int& result) {
  sqlite3_stmt* statement = nullptr;
  result = sqlite3_prepare_v2(db, query, -1, &statement, nullptr);
  const bool found = result == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  return found;
}

// A tag row names its photo's album and path inside it, beside the keys of
// name and times that many photos share. Rows of an older catalogue keep
// no place and are found by their keys; its four columns stay as they are,
// so an older program still reads the file. Paths compare with their letter
// case, as the file system does.
constexpr const char* kTagPlaceSchema =
    "ALTER TABLE t_tag ADD COLUMN f_album TEXT COLLATE NOCASE;"
    "ALTER TABLE t_tag ADD COLUMN f_path TEXT;"
    "CREATE INDEX IF NOT EXISTS ix_tag_place ON t_tag (f_album, f_path);";
constexpr const char* kTagPlacePresence = "SELECT 1 FROM pragma_table_info('t_tag') WHERE name = 'f_path'";

// Share links sit in a table of their own, which an older program never
// looks at.
constexpr const char* kShareLinkSchema =
    "CREATE TABLE t_share_link (f_id INTEGER PRIMARY KEY, f_token TEXT NOT NULL UNIQUE, f_label TEXT, "
    "f_album TEXT COLLATE NOCASE, f_path TEXT, f_expiry INTEGER, f_password TEXT, f_download INTEGER, "
    "f_add INTEGER, f_created INTEGER, f_used INTEGER, f_revoked INTEGER, f_added_bytes INTEGER DEFAULT 0);";
constexpr const char* kShareLinkPresence = "SELECT 1 FROM sqlite_master WHERE name = 't_share_link'";

// The photos the owner marked, and the photo chosen as the face of an
// album or one of its folders ("" for the album itself), by place, as tags
// are kept: over restarts and rescans, beside the specified tables.
constexpr const char* kMarkSchema =
    "CREATE TABLE IF NOT EXISTS t_favourite (f_album TEXT NOT NULL COLLATE NOCASE, f_path TEXT NOT NULL, "
    "f_marked INTEGER NOT NULL, PRIMARY KEY (f_album, f_path));"
    "CREATE TABLE IF NOT EXISTS t_cover (f_album TEXT NOT NULL COLLATE NOCASE, f_folder TEXT NOT NULL, "
    "f_photo TEXT NOT NULL, PRIMARY KEY (f_album, f_folder));";
constexpr const char* kMarkPresence = "SELECT 1 FROM sqlite_master WHERE name = 't_cover'";

int CheckSchema(sqlite3* db) {
  for (const char* probe : kSchemaProbes) {
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(db, probe, -1, &statement, nullptr);
    sqlite3_finalize(statement);
    if (result != SQLITE_OK) return result;
  }
  return SQLITE_OK;
}

}  // namespace

int AddSchemaOnce(sqlite3* db, const char* presence, const char* schema) {
  int result = SQLITE_OK;
  if (FindsRow(db, presence, result) || result != SQLITE_OK) return result;
  if ((result = Execute(db, "BEGIN IMMEDIATE")) != SQLITE_OK) return result;
  if (!FindsRow(db, presence, result) && result == SQLITE_OK) result = Execute(db, schema);
  if (result != SQLITE_OK) {
    Execute(db, "ROLLBACK");
    return result;
  }
  return Execute(db, "COMMIT");
}

CCatalog::~CCatalog() { CloseConnection(); }

CatalogResult CCatalog::PrepareHomeDatabase(const std::string& home) {
  return PrepareDatabase(JoinPath(home, kDatabaseFileName), JoinPath(JoinPath(home, "templates"), kDatabaseFileName));
}

CatalogResult CCatalog::PrepareDatabase(const std::string& databasePath, const std::string& shippedCopy) {
  std::lock_guard lock(m_cs);
  CopyIfMissing(shippedCopy, databasePath);
  CloseConnection();
  m_strDatabasePath = databasePath;
  return kCatalogOk;
}

CatalogResult CCatalog::OpenConnection(std::string& error) {
  if (m_pConnection != nullptr) return kCatalogOk;
  // An empty name would open a private temporary database.
  if (m_strDatabasePath.empty()) {
    error = velto::DatabaseErrorText(SQLITE_CANTOPEN);
    return kDatabaseError;
  }
  sqlite3* db = nullptr;
  // No SQLITE_OPEN_CREATE: a missing file is an error, not a new empty one.
  int result = sqlite3_open_v2(m_strDatabasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (db == nullptr) return kDatabaseError;
  if (result == SQLITE_OK) result = sqlite3_busy_timeout(db, kCatalogBusyTimeoutMs);
  if (result == SQLITE_OK) result = CheckSchema(db);
  // WAL lets readers go on while another connection writes.
  if (result == SQLITE_OK) result = Execute(db, "PRAGMA journal_mode=WAL");
  // The search's index is filled from the rows it is added to.
  if (result == SQLITE_OK) result = AddSchemaOnce(db, kTagSearchPresence, kTagSearchSchema);
  if (result == SQLITE_OK) result = AddSchemaOnce(db, kTagPlacePresence, kTagPlaceSchema);
  if (result == SQLITE_OK) result = AddSchemaOnce(db, kShareLinkPresence, kShareLinkSchema);
  if (result == SQLITE_OK) result = AddSchemaOnce(db, kMarkPresence, kMarkSchema);
  if (result == SQLITE_OK) result = AddMediaIndexSchema(db);
  if (result != SQLITE_OK) {
    error = velto::DatabaseErrorText(db);
    sqlite3_close_v2(db);
    return kDatabaseError;
  }
  m_pConnection = db;
  return kCatalogOk;
}

std::string CCatalog::DatabaseErrorText() const { return velto::DatabaseErrorText(m_pConnection); }

CatalogResult CCatalog::Failed(std::string& error) const {
  error = DatabaseErrorText();
  return kDatabaseError;
}

void CCatalog::CloseConnection() {
  sqlite3_close_v2(m_pConnection);
  m_pConnection = nullptr;
}

}  // namespace velto

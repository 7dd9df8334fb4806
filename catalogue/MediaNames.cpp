// The search's names in the media index: one row a photo with its folded
// name, its times and the name key of a tag, and a trigram index of the
// folded names, so that a part of any name is found without a scan of
// every row and without the names in memory.

#include <sqlite3.h>

#include <string>

#include "catalogue/Catalog.h"
#include "catalogue/MediaIndex.h"
#include "catalogue/SchemaStep.h"
#include "catalogue/Statement.h"

namespace velto {

namespace {

// f_id follows the order rows are first written in, the warmer's walk, so
// results come in the albums' order. The rows written before the names
// existed are dropped: the warmer's next walk writes every folder again.
constexpr const char* kNamesSchema =
    "CREATE TABLE t_media_name (f_id INTEGER PRIMARY KEY, f_album TEXT NOT NULL COLLATE NOCASE, "
    "f_path TEXT NOT NULL, f_birth INTEGER NOT NULL, f_write INTEGER NOT NULL, f_name_key TEXT NOT NULL, "
    "f_folded TEXT NOT NULL, UNIQUE (f_album, f_path));"
    "CREATE INDEX ix_media_name_key ON t_media_name (f_name_key);"
    "CREATE VIRTUAL TABLE t_media_fold USING fts5(f_folded, content='t_media_name', content_rowid='f_id', "
    "tokenize='trigram case_sensitive 1');"
    "CREATE TRIGGER t_media_fold_insert AFTER INSERT ON t_media_name BEGIN "
    "INSERT INTO t_media_fold (rowid, f_folded) VALUES (new.f_id, new.f_folded); END;"
    "CREATE TRIGGER t_media_fold_delete AFTER DELETE ON t_media_name BEGIN "
    "INSERT INTO t_media_fold (t_media_fold, rowid, f_folded) VALUES ('delete', old.f_id, old.f_folded); END;"
    "DELETE FROM t_media; DELETE FROM t_media_folder;";
constexpr const char* kNamesPresence = "SELECT 1 FROM sqlite_master WHERE name = 't_media_name'";
constexpr const char* kDropName = "DELETE FROM t_media_name WHERE f_album = ?1 AND f_path = ?2";

// The trigram index finds words of three characters or more; shorter ones
// are looked for in the names it found, or in every name when no word is
// long enough.
constexpr std::size_t kTrigram = 3;

std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string QuotedPhrase(const std::string& word) {
  std::string quoted = "\"";
  for (char c : word) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

}  // namespace

int AddMediaNamesSchema(sqlite3* db) { return AddSchemaOnce(db, kNamesPresence, kNamesSchema); }

int CMediaIndex::PutNames(sqlite3* db, const MediaFolder& folder, const std::vector<MediaRow>& rows) {
  // Prepared once a folder, not once a row: the first walk writes every photo.
  CStatement drop(db, kDropName);
  CStatement put(db,
                 "INSERT INTO t_media_name (f_album, f_path, f_birth, f_write, f_name_key, f_folded) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (const MediaRow& row : rows) {
    const std::string path = JoinInside(folder.folder, row.name);
    // A plain delete, not a replace: a replace's delete tells no trigger.
    drop.Reset();
    drop.Bind(1, folder.album);
    drop.Bind(2, path);
    if (!drop.Run()) return kDatabaseError;
    if (row.folded.empty()) continue;
    put.Reset();
    put.Bind(1, folder.album);
    put.Bind(2, path);
    put.Bind(3, static_cast<long long>(row.birthSeconds));
    put.Bind(4, static_cast<long long>(row.writeTime));
    put.Bind(5, row.nameKey);
    put.Bind(6, row.folded);
    if (!put.Run()) return kDatabaseError;
  }
  return kCatalogOk;
}

int CMediaIndex::DropNamesAt(sqlite3* db, const std::string& album, const std::vector<std::string>& paths) {
  CStatement drop(db, kDropName);
  for (const std::string& path : paths) {
    drop.Reset();
    drop.Bind(1, album);
    drop.Bind(2, path);
    if (!drop.Run()) return kDatabaseError;
  }
  return kCatalogOk;
}

int CMediaIndex::DropNames(sqlite3* db, const MediaFolder& folder) {
  // Everything below the folder: the paths that start with its name and a
  // slash ('0' follows '/').
  CStatement drop(db,
                  "DELETE FROM t_media_name WHERE f_album = ?1 AND "
                  "(?2 = '' OR (f_path >= ?2 || '/' AND f_path < ?2 || '0'))");
  drop.Bind(1, folder.album);
  drop.Bind(2, folder.folder);
  return drop.Run() ? kCatalogOk : kDatabaseError;
}

int CMediaIndex::ReadNamed(CStatement& read, std::vector<NamedPhoto>& found) {
  int step;
  while ((step = read.Step()) == SQLITE_ROW) {
    found.push_back({read.Text(0).value_or(""), read.Text(1).value_or(""), read.Integer(2),
                     static_cast<std::uint64_t>(read.Integer(3))});
  }
  return step == SQLITE_DONE ? kCatalogOk : kDatabaseError;
}

int CMediaIndex::FindNames(const std::vector<std::string>& words, std::size_t limit, std::vector<NamedPhoto>& found) {
  if (words.empty() || limit == 0) return kCatalogOk;
  std::string phrases;
  std::vector<const std::string*> scanned;
  for (const std::string& word : words) {
    if (Characters(word) >= kTrigram) {
      phrases += (phrases.empty() ? "" : " AND ") + QuotedPhrase(word);
    } else {
      scanned.push_back(&word);
    }
  }
  std::string sql = "SELECT n.f_album, n.f_path, n.f_birth, n.f_write FROM ";
  sql += phrases.empty() ? "t_media_name n WHERE 1"
                         : "t_media_fold f JOIN t_media_name n ON n.f_id = f.rowid "
                           "WHERE t_media_fold MATCH ?1";
  for (std::size_t i = 0; i < scanned.size(); ++i) sql += " AND instr(n.f_folded, ?" + std::to_string(i + 2) + ") > 0";
  sql += phrases.empty() ? " ORDER BY n.f_id" : " ORDER BY f.rowid";
  sql += " LIMIT " + std::to_string(limit);

  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  CStatement read(m_reader.db, sql.c_str());
  if (!phrases.empty()) read.Bind(1, phrases);
  for (std::size_t i = 0; i < scanned.size(); ++i) read.Bind(static_cast<int>(i + 2), *scanned[i]);
  return ReadNamed(read, found);
}

int CMediaIndex::NamedAt(const std::string& album, const std::string& path, std::vector<NamedPhoto>& found) {
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  CStatement read(m_reader.db,
                  "SELECT f_album, f_path, f_birth, f_write FROM t_media_name WHERE f_album = ?1 AND f_path = ?2");
  read.Bind(1, album);
  read.Bind(2, path);
  return ReadNamed(read, found);
}

int CMediaIndex::NamedByKey(const std::string& nameKey, std::vector<NamedPhoto>& found) {
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  CStatement read(m_reader.db,
                  "SELECT f_album, f_path, f_birth, f_write FROM t_media_name WHERE f_name_key = ?1 ORDER BY f_id");
  read.Bind(1, nameKey);
  return ReadNamed(read, found);
}

}  // namespace velto

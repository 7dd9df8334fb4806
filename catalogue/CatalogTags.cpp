// The tag operations of CCatalog. Tag rows are never deleted: a file whose
// times changed gets a new row when it is tagged again.

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "catalogue/Catalog.h"
#include "catalogue/DatabaseError.h"
#include "catalogue/Statement.h"
#include "catalogue/Transaction.h"

namespace velto {

namespace {

// ?1 name key, ?2 creation key, ?3 modification key, ?4 album, ?5 path.
constexpr const char* kTagSearches[] = {
    // the photo at its place, whatever its times
    "SELECT f_tag FROM t_tag WHERE ?5 <> '' AND f_album = ?4 AND f_path = ?5 ORDER BY rowid LIMIT 1",
    // a row stored before places were kept: the same file, unchanged
    "SELECT f_tag FROM t_tag WHERE f_path IS NULL AND f_name = ?1 AND f_create = ?2 AND f_modify = ?3 "
    "ORDER BY rowid LIMIT 1",
    // such a row, after one of the file's times changed
    "SELECT f_tag FROM t_tag WHERE f_path IS NULL AND f_name = ?1 AND (f_create = ?2 OR f_modify = ?3) "
    "ORDER BY rowid LIMIT 1",
};

// Each word of the text as a quoted prefix, so that no character of the
// user's text reads as an FTS5 operator; the words must all be found. A
// zero byte ends the text for FTS5, so a text holding one has no words.
std::string TagSearchQuery(const std::string& text) {
  std::string query;
  if (text.find('\0') != std::string::npos) return query;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of(" \t\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string_view word = std::string_view(text).substr(at, end - at);
    // A word of punctuation alone is no word to the tokenizer either, and
    // an empty phrase is an error to FTS5.
    const bool hasLetter = std::any_of(word.begin(), word.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c));
    });
    if (end > at && hasLetter) {
      if (!query.empty()) query += ' ';
      query += '"';
      for (char c : word) query += c == '"' ? std::string("\"\"") : std::string(1, c);
      query += "\"*";
    }
    at = end + 1;
  }
  return query;
}

}  // namespace

CatalogResult CCatalog::SearchTags(const std::string& text, int limit, std::vector<TagRow>& rows, std::string& error) {
  rows.clear();
  const std::string query = TagSearchQuery(text);
  if (query.empty()) return kNothingFound;
  std::string path;
  {
    // The shared connection has made sure the file holds the tables and
    // the index; the lock guards no more than that and the path.
    std::lock_guard lock(m_cs);
    if (CatalogResult result = OpenConnection(error)) return result;
    path = m_strDatabasePath;
  }
  // A connection of its own, so that a long search holds up no other
  // operation; WAL lets it read beside a writer, from one snapshot.
  sqlite3* reader = nullptr;
  sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> own(reader, sqlite3_close_v2);
  if (reader == nullptr) {
    error = velto::DatabaseErrorText(SQLITE_NOMEM);
    return kDatabaseError;
  }
  if (sqlite3_errcode(reader) != SQLITE_OK || sqlite3_busy_timeout(reader, kCatalogBusyTimeoutMs) != SQLITE_OK) {
    error = velto::DatabaseErrorText(reader);
    return kDatabaseError;
  }
  CStatement search(reader,
                    "SELECT t.f_name, t.f_create, t.f_modify, t.f_tag, t.f_album, t.f_path FROM t_tag_search s "
                    "JOIN t_tag t ON t.rowid = s.rowid WHERE t_tag_search MATCH ?1 ORDER BY s.rowid DESC LIMIT ?2");
  search.Bind(1, query);
  search.Bind(2, static_cast<long long>(limit));
  int step;
  while ((step = search.Step()) == SQLITE_ROW) {
    rows.push_back({search.Text(0).value_or(""),
                    search.Text(1).value_or(""),
                    search.Text(2).value_or(""),
                    search.Text(3).value_or(""),
                    {search.Text(4).value_or(""), search.Text(5).value_or("")}});
  }
  if (step != SQLITE_DONE) {
    rows.clear();
    error = velto::DatabaseErrorText(reader);
    return kDatabaseError;
  }
  return rows.empty() ? kNothingFound : kCatalogOk;
}

CatalogResult CCatalog::SetTag(const std::string& createKey, const std::string& modifyKey, const std::string& nameKey,
                               const TagPlace& place, const std::string& tag, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CImmediateTransaction transaction(m_pConnection);
  if (!transaction.Begin()) return Failed(error);

  // The photo's own row; without a place, the row of no place with its keys.
  CStatement update(m_pConnection,
                    place.Known()
                        ? "UPDATE t_tag SET f_name = ?1, f_create = ?2, f_modify = ?3, f_tag = ?4 WHERE rowid = "
                          "(SELECT rowid FROM t_tag WHERE f_album = ?5 AND f_path = ?6 ORDER BY rowid LIMIT 1)"
                        : "UPDATE t_tag SET f_tag = ?4 WHERE rowid = (SELECT rowid FROM t_tag WHERE f_path IS NULL "
                          "AND f_name = ?1 AND f_create = ?2 AND f_modify = ?3 ORDER BY rowid LIMIT 1)");
  const std::string* values[] = {&nameKey, &createKey, &modifyKey, &tag, &place.album, &place.path};
  for (int index = 1; index <= update.ParameterCount(); ++index) update.Bind(index, *values[index - 1]);
  if (!update.Run()) return Failed(error);
  if (sqlite3_changes(m_pConnection) == 0) {
    CStatement insert(m_pConnection,
                      "INSERT INTO t_tag (f_name, f_create, f_modify, f_tag, f_album, f_path) "
                      "VALUES (?1, ?2, ?3, ?4, NULLIF(?5, ''), NULLIF(?6, ''))");
    for (int index = 1; index <= 6; ++index) insert.Bind(index, *values[index - 1]);
    if (!insert.Run()) return Failed(error);
  }
  if (!transaction.Commit()) return Failed(error);
  return kCatalogOk;
}

CatalogResult CCatalog::GetTag(const std::string& createKey, const std::string& modifyKey, const std::string& nameKey,
                               const TagPlace& place, std::string& tag, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  // A failed step counts as finding nothing; the last step's outcome stands.
  const std::string* keys[] = {&nameKey, &createKey, &modifyKey, &place.album, &place.path};
  CatalogResult result = kNothingFound;
  for (const char* search : kTagSearches) {
    CStatement query(m_pConnection, search);
    for (int index = 1; index <= query.ParameterCount(); ++index) query.Bind(index, *keys[index - 1]);
    const int step = query.Step();
    if (step == SQLITE_ROW) {
      if (std::optional<std::string> text = query.Text(0)) tag = std::move(*text);
      error.clear();  // an earlier step's failure no longer counts
      return kCatalogOk;
    }
    result = step == SQLITE_DONE ? kNothingFound : Failed(error);
  }
  if (result != kDatabaseError) error.clear();
  return result;
}

}  // namespace velto

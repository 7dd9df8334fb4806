// The timeline's reads of the media index. Across albums they walk
// ix_media_taken, which SQLite keeps as (f_taken, f_album, f_path) since the
// table's key follows each entry: the order itself, so a page is one range
// of it. Within one album (a share link's folder) they walk
// ix_media_album_taken, (f_album, f_taken, f_path), the same way, or for a
// small folder sort its range of paths.

#include "catalogue/MediaTimeline.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <limits>

#include "catalogue/Catalog.h"
#include "catalogue/SchemaStep.h"
#include "catalogue/Statement.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

constexpr const char* kTimelineSchema = "CREATE INDEX ix_media_album_taken ON t_media (f_album, f_taken);";
constexpr const char* kTimelinePresence = "SELECT 1 FROM sqlite_master WHERE name = 'ix_media_album_taken'";

constexpr const char* kColumns = "SELECT f_taken, f_album, f_path, f_kind, f_width, f_height, f_duration FROM t_media";

// Texts past and before every path: no UTF-8 byte is 0xFF, and no path is
// empty.
constexpr const char* kAfterEveryPath = "\xff";
constexpr const char* kBeforeEveryPath = "";

const char* Comparison(TimelineSide side) {
  switch (side) {
    case TimelineSide::kOlder:
      return " < ";
    case TimelineSide::kFromKey:
      return " <= ";
    case TimelineSide::kNewer:
      return " > ";
  }
  return " < ";
}

// The scope's condition; its values are bound from ?10 on.
std::string ScopeCondition(const TimelineScope& scope) {
  if (scope.folder) {
    // The folder's tree is a range of paths: its name and a slash ('0'
    // follows '/').
    return scope.folder->empty() ? "f_album = ?10" : "f_album = ?10 AND f_path > ?11 || '/' AND f_path < ?11 || '0'";
  }
  // A filter, never the index's way in: the order is the walk's.
  std::string in = "+f_album IN (";
  for (std::size_t i = 0; i < scope.albums.size(); ++i) in += (i ? ", ?" : "?") + std::to_string(12 + i);
  return in + ")";
}

void BindScope(CStatement& statement, const TimelineScope& scope) {
  if (scope.folder) {
    statement.Bind(10, scope.albums.front());
    if (!scope.folder->empty()) statement.Bind(11, *scope.folder);
    return;
  }
  for (std::size_t i = 0; i < scope.albums.size(); ++i) statement.Bind(static_cast<int>(12 + i), scope.albums[i]);
}

// A folder's tree of at most this many files is read whole and sorted: a
// link to a small folder of a large album would otherwise walk past every
// newer file of the album. A larger tree walks the album's order, passing
// over what lies outside it.
constexpr int kSortedTree = 5000;

bool SortsTree(sqlite3* db, const TimelineScope& scope) {
  if (!scope.folder || scope.folder->empty()) return false;
  CStatement count(db,
                   "SELECT count(*) FROM (SELECT 1 FROM t_media WHERE f_album = ?10 AND f_path > ?11 || '/' AND "
                   "f_path < ?11 || '0' LIMIT ?1)");
  BindScope(count, scope);
  count.Bind(1, static_cast<long long>(kSortedTree + 1));
  return count.Step() == SQLITE_ROW && count.Integer(0) <= kSortedTree;
}

// The date's column as the read takes it: "+f_taken" keeps SQLite to the
// tree's range of paths, sorting what it finds.
const char* TakenColumn(bool sorted) { return sorted ? "+f_taken" : "f_taken"; }

// Within one album the key's album is compared as SQLite's NOCASE does:
// the album's files of the key's second lie all after it, or all before.
std::string PathBound(const std::string& album, const TimelineKey& key) {
  const std::string ours = AsciiLower(album);
  const std::string theirs = AsciiLower(key.album);
  if (ours == theirs) return key.path;
  return ours < theirs ? kAfterEveryPath : kBeforeEveryPath;
}

}  // namespace

int AddMediaTimelineSchema(sqlite3* db) { return AddSchemaOnce(db, kTimelinePresence, kTimelineSchema); }

int TimelineYear(std::int64_t taken) {
  const std::time_t time = static_cast<std::time_t>(taken);
  std::tm fields{};
  if (!gmtime_r(&time, &fields)) return 1970;
  return fields.tm_year + 1900;
}

std::int64_t StartOfYear(int year) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mday = 1;
  return static_cast<std::int64_t>(timegm(&fields));
}

int CMediaIndex::Timeline(const TimelineScope& scope, const std::optional<TimelineKey>& key, TimelineSide side,
                          int limit, std::vector<TimelineItem>& items) {
  items.clear();
  if (scope.albums.empty() || (scope.folder && scope.albums.size() != 1) || limit <= 0) return kNothingFound;
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  const bool newer = side == TimelineSide::kNewer;
  const std::string taken = TakenColumn(SortsTree(m_reader.db, scope));
  std::string sql = std::string(kColumns) + " WHERE " + ScopeCondition(scope);
  if (key) {
    sql += scope.folder ? " AND (" + taken + ", f_path)" + Comparison(side) + "(?1, ?3)"
                        : std::string(" AND (f_taken, f_album, f_path)") + Comparison(side) + "(?1, ?2, ?3)";
  }
  const char* direction = newer ? " ASC" : " DESC";
  sql += scope.folder ? " ORDER BY " + taken + direction + ", f_path" + direction
                      : std::string(" ORDER BY f_taken") + direction + ", f_album" + direction + ", f_path" + direction;
  sql += " LIMIT ?4";
  CStatement read(m_reader.db, sql.c_str());
  BindScope(read, scope);
  if (key) {
    read.Bind(1, static_cast<long long>(key->taken));
    if (scope.folder) {
      read.Bind(3, PathBound(scope.albums.front(), *key));
    } else {
      read.Bind(2, key->album);
      read.Bind(3, key->path);
    }
  }
  read.Bind(4, static_cast<long long>(limit));
  int step;
  while ((step = read.Step()) == SQLITE_ROW) {
    TimelineItem item;
    item.key = {read.Integer(0), read.Text(1).value_or(""), read.Text(2).value_or("")};
    item.kind = read.Integer(3) == static_cast<int>(MediaKind::Video) ? MediaKind::Video : MediaKind::Photo;
    item.width = static_cast<int>(read.Integer(4));
    item.height = static_cast<int>(read.Integer(5));
    item.durationMs = read.IsNull(6) ? -1 : read.Integer(6);
    items.push_back(std::move(item));
  }
  if (step != SQLITE_DONE) {
    items.clear();
    return kDatabaseError;
  }
  if (newer) std::reverse(items.begin(), items.end());
  return items.empty() ? kNothingFound : kCatalogOk;
}

int CMediaIndex::TimelineYears(const TimelineScope& scope, std::vector<int>& years) {
  years.clear();
  if (scope.albums.empty() || (scope.folder && scope.albums.size() != 1)) return kNothingFound;
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  // One step down the index a year, however many files each holds.
  const std::string taken = TakenColumn(SortsTree(m_reader.db, scope));
  const std::string sql = std::string("SELECT f_taken FROM t_media WHERE ") + ScopeCondition(scope) + " AND " + taken +
                          " < ?1 ORDER BY " + taken + " DESC LIMIT 1";
  CStatement newest(m_reader.db, sql.c_str());
  std::int64_t before = std::numeric_limits<std::int64_t>::max();
  for (;;) {
    newest.Reset();
    BindScope(newest, scope);
    newest.Bind(1, static_cast<long long>(before));
    const int step = newest.Step();
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) return kDatabaseError;
    const int year = TimelineYear(newest.Integer(0));
    const std::int64_t start = StartOfYear(year);
    // A date the calendar cannot place would be found again and again.
    if (start >= before) break;
    years.push_back(year);
    before = start;
  }
  return years.empty() ? kNothingFound : kCatalogOk;
}

int CMediaIndex::TimelineKeyOf(const std::string& album, const std::string& path, TimelineKey& key) {
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  CStatement read(m_reader.db, "SELECT f_taken, f_album, f_path FROM t_media WHERE f_album = ?1 AND f_path = ?2");
  read.Bind(1, album);
  read.Bind(2, path);
  const int step = read.Step();
  if (step == SQLITE_DONE) return kNothingFound;
  if (step != SQLITE_ROW) return kDatabaseError;
  key = {read.Integer(0), read.Text(1).value_or(""), read.Text(2).value_or("")};
  return kCatalogOk;
}

}  // namespace velto

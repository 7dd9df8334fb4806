// The photos of a calendar day in the years before one: a look for the
// oldest date, then one bounded range of the date index a year, so the
// cost follows the years the library spans and the photos shown, never
// the number of photos it holds.

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <optional>

#include "catalogue/Catalog.h"
#include "catalogue/MediaIndex.h"
#include "catalogue/Statement.h"

namespace velto {

namespace {

// The start of the day read as UTC, as dates taken are kept; none where
// the year has no such day (29 February).
std::optional<std::int64_t> StartOfDay(int year, int month, int day) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  const std::time_t start = timegm(&fields);
  if (fields.tm_mon != month - 1 || fields.tm_mday != day) return std::nullopt;
  return static_cast<std::int64_t>(start);
}

int YearOf(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm fields{};
  return gmtime_r(&time, &fields) ? fields.tm_year + 1900 : 0;
}

}  // namespace

int CMediaIndex::TakenOnDay(int month, int day, int beforeYear, int perYear, int limit,
                            std::vector<MediaDayPhoto>& photos) {
  photos.clear();
  if (month < 1 || month > 12 || day < 1 || day > 31 || perYear < 1 || limit < 1) return kNothingFound;
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  sqlite3* db = m_reader.db;
  CStatement begin(db, "BEGIN");
  if (!begin.Run()) return kDatabaseError;
  int result = kCatalogOk;
  // min() of the indexed column is one step down the date index.
  CStatement oldest(db, "SELECT min(f_taken) FROM t_media");
  const int first = oldest.Step() == SQLITE_ROW && !oldest.IsNull(0) ? YearOf(oldest.Integer(0)) : beforeYear;
  // Ordered as the date index is (its entries end with the album and
  // path), so each year's range stops at its perYear-th photo.
  CStatement taken(db,
                   "SELECT f_album, f_path, f_width, f_height FROM t_media INDEXED BY ix_media_taken "
                   "WHERE f_taken >= ?1 AND f_taken < ?2 AND f_kind = 1 ORDER BY f_taken, f_album, f_path LIMIT ?3");
  for (int year = beforeYear - 1; year >= first && result == kCatalogOk; --year) {
    const std::optional<std::int64_t> start = StartOfDay(year, month, day);
    if (!start) continue;
    const int room = limit - static_cast<int>(photos.size());
    if (room <= 0) break;
    taken.Reset();
    taken.Bind(1, static_cast<long long>(*start));
    taken.Bind(2, static_cast<long long>(*start + 86400));
    taken.Bind(3, static_cast<long long>(std::min(perYear, room)));
    int step;
    while ((step = taken.Step()) == SQLITE_ROW) {
      photos.push_back({year,
                        {taken.Text(0).value_or(""), taken.Text(1).value_or("")},
                        static_cast<int>(taken.Integer(2)),
                        static_cast<int>(taken.Integer(3))});
    }
    if (step != SQLITE_DONE) result = kDatabaseError;
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (result != kCatalogOk) {
    photos.clear();
    return result;
  }
  return photos.empty() ? kNothingFound : kCatalogOk;
}

}  // namespace velto

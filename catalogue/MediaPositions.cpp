// The map's reads of the media index: every position of an album's tree,
// and the files inside a box of them. Both run on an index of the rows
// that have a position, by album and latitude, which holds their dates,
// kinds and paths too (the table's key), so neither reads the table itself.

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "catalogue/Catalog.h"
#include "catalogue/MediaIndex.h"
#include "catalogue/Statement.h"

namespace velto {

namespace {

constexpr const char* kPositionIndex =
    "CREATE INDEX IF NOT EXISTS ix_media_position ON t_media (f_album, f_latitude, f_longitude, f_taken, f_kind) "
    "WHERE f_latitude IS NOT NULL AND f_longitude IS NOT NULL";

// The rows of a tree by their paths, which the position index holds ('0'
// follows '/'): everything of the album for its own folder.
constexpr const char* kPositionedTree =
    "f_album = ?1 AND f_latitude IS NOT NULL AND f_longitude IS NOT NULL AND "
    "(?2 = '' OR (f_path >= ?2 || '/' AND f_path < ?2 || '0'))";

bool Inside(const PositionBox& box, const MediaPosition& at) {
  return at.latitude >= box.south && at.latitude <= box.north && at.longitude >= box.west && at.longitude <= box.east;
}

bool Newer(const PositionedFile& a, const PositionedFile& b) {
  return a.takenSeconds != b.takenSeconds ? a.takenSeconds > b.takenSeconds : a.path < b.path;
}

}  // namespace

int AddMediaPositionIndex(sqlite3* db) { return sqlite3_exec(db, kPositionIndex, nullptr, nullptr, nullptr); }

MediaPosition MicroDegrees(double latitude, double longitude) {
  auto micro = [](double degrees, double bound) {
    return static_cast<std::int32_t>(std::llround(std::clamp(degrees, -bound, bound) * 1e6));
  };
  return {micro(latitude, 90), micro(longitude, 180)};
}

int CMediaIndex::Positions(const MediaFolder& tree, std::vector<MediaPosition>& positions) {
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  const std::string sql = std::string("SELECT f_latitude, f_longitude FROM t_media WHERE ") + kPositionedTree;
  CStatement read(m_reader.db, sql.c_str());
  read.Bind(1, tree.album);
  read.Bind(2, tree.folder);
  int step;
  while ((step = read.Step()) == SQLITE_ROW) positions.push_back(MicroDegrees(read.Real(0), read.Real(1)));
  return step == SQLITE_DONE ? kCatalogOk : kDatabaseError;
}

int CMediaIndex::PositionedIn(const MediaFolder& tree, const PositionBox& box, std::size_t from, std::size_t limit,
                              std::vector<PositionedFile>& files, std::size_t& found) {
  found = 0;
  std::lock_guard lock(m_reader.cs);
  if (Open(m_reader) != SQLITE_OK) return kDatabaseError;
  // The index's range is a little wider than the box; each row is then
  // judged by the same rounding as the positions the page was sent.
  const std::string sql = std::string("SELECT f_path, f_latitude, f_longitude, f_kind, f_taken FROM t_media WHERE ") +
                          kPositionedTree + " AND f_latitude BETWEEN ?3 AND ?4 AND f_longitude BETWEEN ?5 AND ?6";
  CStatement read(m_reader.db, sql.c_str());
  read.Bind(1, tree.album);
  read.Bind(2, tree.folder);
  read.Bind(3, (box.south - 1) / 1e6);
  read.Bind(4, (box.north + 1) / 1e6);
  read.Bind(5, (box.west - 1) / 1e6);
  read.Bind(6, (box.east + 1) / 1e6);
  // A box may hold every photo of the library: only the newest wanted are
  // kept, trimmed whenever twice as many have gathered, and a row older
  // than all those kept after a trim is only counted, its path never read.
  const std::size_t wanted = from + limit;
  std::optional<std::int64_t> oldestKept;
  auto trim = [&] {
    const std::size_t keep = std::min(files.size(), wanted);
    std::nth_element(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(keep), files.end(), Newer);
    files.resize(keep);
    if (keep == wanted && keep > 0) {
      oldestKept = std::min_element(files.begin(), files.end(), [](const PositionedFile& a, const PositionedFile& b) {
                     return a.takenSeconds < b.takenSeconds;
                   })->takenSeconds;
    }
  };
  int step;
  while ((step = read.Step()) == SQLITE_ROW) {
    if (!Inside(box, MicroDegrees(read.Real(1), read.Real(2)))) continue;
    ++found;
    const std::int64_t taken = read.Integer(4);
    if (oldestKept && taken < *oldestKept) continue;
    const MediaKind kind = read.Integer(3) == static_cast<int>(MediaKind::Video) ? MediaKind::Video : MediaKind::Photo;
    files.push_back({read.Text(0).value_or(""), kind, taken});
    if (files.size() >= 2 * wanted + 64) trim();
  }
  if (step != SQLITE_DONE) return kDatabaseError;
  trim();
  std::sort(files.begin(), files.end(), Newer);
  files.erase(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(std::min(from, files.size())));
  return kCatalogOk;
}

}  // namespace velto

// The album index's reads of the media index at 1,000,000 photos: the
// strip of photos taken on a day of earlier years, and the counts and first
// photo taken of an album of one folder of 100,000, of an album of three
// years of day folders (302,400 below it), one of its years and one of its
// days. Each the median of ROUNDS runs (15 unless set).
// Usage: velto-marks-bench SHIPPED_CATALOGUE WORKDIR

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/Catalog.h"
#include "catalogue/MediaIndex.h"

namespace {

// Photos of the one flat album, "big"; at five minutes apart they run from 1 January to 14
// December 2023.
constexpr int kBig = 100000;
constexpr int kYears[] = {2020, 2021, 2022};
constexpr const char* kDated[] = {"family", "travel", "garden"};
constexpr int kPerDay = 300;  // 3 albums x 3 years x 12 months x 28 days x 300 = 907,200

// Seconds since 1970 for a UTC date plus an offset that may pass midnight or run over many days.
// timegm takes the fields as UTC, so the machine's time zone doesn't shift a photo to another day.
std::int64_t Utc(int year, int month, int day, int seconds) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  return static_cast<std::int64_t>(timegm(&fields)) + seconds;
}

// Writes the rows straight through SQLite. Both tables must exist already, or the statements can't
// be prepared. True means the file opened and the final commit succeeded.
bool Fill(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  // One transaction holds all the rows; without it each insert would commit on its own, which is
  // far slower for a million.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* row = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO t_media (f_album, f_path, f_folder, f_size, f_write, f_kind, f_width, f_height, "
                     "f_taken) VALUES (?1, ?2, ?3, 1000, 1, 1, 4000, 3000, ?4)",
                     -1, &row, nullptr);
  sqlite3_stmt* folder = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO t_media_folder (f_album, f_folder, f_parent) VALUES (?1, ?2, ?3)", -1,
                     &folder, nullptr);
  // The stored path is relative to the album: "2021/07/14/P0300.jpg" in a day folder, the bare
  // name at the album's root. SQLITE_TRANSIENT has SQLite copy the text.
  auto put = [&](const std::string& album, const std::string& inside, const std::string& name, std::int64_t taken) {
    const std::string file = inside.empty() ? name : inside + "/" + name;
    sqlite3_bind_text(row, 1, album.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(row, 2, file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(row, 3, inside.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(row, 4, taken);
    sqlite3_step(row);
    sqlite3_reset(row);
  };
  // Records a folder under its parent. An album's root has the empty path and a null parent, while
  // a year folder's parent is the empty path, the root itself.
  auto mark = [&](const std::string& album, const std::string& inside, const char* parent) {
    sqlite3_bind_text(folder, 1, album.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(folder, 2, inside.c_str(), -1, SQLITE_TRANSIENT);
    if (parent)
      sqlite3_bind_text(folder, 3, parent, -1, SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(folder, 3);
    sqlite3_step(folder);
    // A reset keeps the old bindings, so the null parent has to be bound explicitly above.
    sqlite3_reset(folder);
  };
  mark("big", "", nullptr);
  char name[48];
  for (int i = 0; i < kBig; ++i) {
    std::snprintf(name, sizeof name, "IMG_%06d.jpg", i);
    // A year of photos, one each five minutes.
    put("big", "", name, Utc(2023, 1, 1, i * 300));
  }
  for (const char* album : kDated) {
    mark(album, "", nullptr);
    for (int year : kYears) {
      const std::string y = std::to_string(year);
      mark(album, y, "");
      for (int month = 1; month <= 12; ++month) {
        char m[8];
        std::snprintf(m, sizeof m, "%02d", month);
        mark(album, y + "/" + m, y.c_str());
        // Stopping at 28 gives every month the same count, February too, and leaves 30 December
        // empty.
        for (int day = 1; day <= 28; ++day) {
          char d[16];
          std::snprintf(d, sizeof d, "%s/%s/%02d", y.c_str(), m, day);
          mark(album, d, (y + "/" + m).c_str());
          for (int i = 0; i < kPerDay; ++i) {
            // The first photo, at 08:00, is P0300.jpg and the last, at 17:58, is P0001.jpg, so the
            // earliest taken is the last by name.
            std::snprintf(name, sizeof name, "P%04d.jpg", kPerDay - i);  // names against the times
            put(album, d, name, Utc(year, month, day, 8 * 3600 + i * 120));
          }
        }
      }
    }
  }
  // Statements must be finalized first, since sqlite3_close refuses a connection that still has
  // some.
  sqlite3_finalize(row);
  sqlite3_finalize(folder);
  const bool done = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

// Needs at least one round. The middle of 15 sorted times is index 7; an even count gives the
// upper of the two middle ones.
double Median(int rounds, const std::function<void()>& work) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velto-marks-bench SHIPPED_CATALOGUE WORKDIR\n");
    return 2;
  }
  // Text that isn't a number reads as 0 and is raised to 1, so Median has a time to return.
  const int rounds = std::getenv("ROUNDS") ? std::max(1, std::atoi(std::getenv("ROUNDS"))) : 15;
  std::filesystem::create_directories(argv[2]);
  const std::string path = std::string(argv[2]) + "/velto.mdb";
  // Each run starts from a new database; a leftover write-ahead log would belong to the old one.
  // Removing a file that isn't there is no error.
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end);
  velto::CCatalog catalog;
  catalog.PrepareDatabase(path, argv[1]);
  std::vector<velto::FolderRecord> albums;
  std::string error;
  catalog.ListAlbums(albums, error);
  {
    // The index's first use adds its tables; the rows come after.
    velto::CMediaIndex made(catalog);
    std::vector<velto::MediaFolder> folders;
    made.Folders(folders);
  }
  if (!Fill(path)) {
    std::fprintf(stderr, "could not fill %s\n", path.c_str());
    return 1;
  }
  velto::CMediaIndex index(catalog);

  std::printf("the album index's reads of %d photos, median of %d (ms)\n", kBig + 3 * 3 * 12 * 28 * kPerDay, rounds);
  struct Day {
    const char* label;
    int month, day;
  };
  // 14 July has photos in 2020 to 2022 from the dated albums and in 2023 from "big"; 30 December
  // has none in either.
  for (const Day& day : {Day{"this day, in 4 earlier years", 7, 14}, Day{"a day of none", 12, 30}}) {
    std::vector<velto::MediaDayPhoto> photos;
    const double ms = Median(rounds, [&] { index.TakenOnDay(day.month, day.day, 2027, 12, 60, photos); });
    std::printf("  %-34s %8.2f   (%zu photos)\n", day.label, ms, photos.size());
  }
  struct Folder {
    const char* label;
    velto::MediaFolder place;
  };
  // The paths must match Fill's, zero padding included. A year holds 12 x 28 x 300 = 100,800
  // photos, and the album three of those.
  const Folder folders[] = {{"one folder of 100,000", {"big", ""}},
                            {"an album of 302,400 below it", {"travel", ""}},
                            {"a year of 100,800 below it", {"travel", "2021"}},
                            {"a day of 300", {"travel", "2021/07/14"}}};
  for (const Folder& folder : folders) {
    velto::MediaSummary summary;
    // The summary lives outside the timed work, so the line below prints what the last round left
    // in it.
    const double ms = Median(rounds, [&] { index.Summarize(folder.place, summary); });
    std::printf("  %-34s %8.2f   (%llu photos, cover %s)\n", folder.label, ms,
                static_cast<unsigned long long>(summary.photos), summary.cover.c_str());
  }
  return 0;
}

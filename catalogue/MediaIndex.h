#pragma once
// Every photo and video of every album, one row a file in the catalogue's
// table t_media, with what the pages would otherwise read from the file:
// its size and write time, kind, pixel size, duration, date taken and
// position. A file is kept by its album (id, else name) and its path inside
// the album's folder, as a tag is; t_media_folder holds each folder whose
// rows were written, so a reader knows when the rows speak for a folder.
//
// The warmer writes it through a connection of the index's own, each
// folder's change in one transaction; pages read it through another (WAL),
// so a write never holds up a page. Results as CCatalog's: 0, 2 nothing
// found, 100 a database error.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace velto {

class CCatalog;
class CStatement;
struct TimelineItem;
struct TimelineKey;
struct TimelineScope;
enum class TimelineSide;

// Adds the index's tables to a catalogue that has none; an SQLite result.
int AddMediaIndexSchema(sqlite3* db);

enum class MediaKind : int { Photo = 1, Video = 2 };

struct MediaRow {
  std::string name;  // inside its folder
  std::uint64_t size = 0;
  std::uint64_t writeTime = 0;  // as DirectoryEntry keeps it
  MediaKind kind = MediaKind::Photo;
  int width = 0;  // 0 when unknown
  int height = 0;
  std::int64_t durationMs = -1;                       // -1 when unknown
  std::int64_t takenSeconds = 0;                      // the EXIF date read as UTC, else the write time
  std::optional<std::pair<double, double>> position;  // latitude, longitude
};

// A folder of an album: "" is the album's own folder, "a/b" one below it.
struct MediaFolder {
  std::string album;
  std::string folder;
};

// A folder's contents with everything below it.
struct MediaSummary {
  std::uint64_t photos = 0;
  std::uint64_t videos = 0;
  std::uint64_t folders = 0;  // the folder's own sub-folders
  std::string cover;          // the first photo taken, below it too; path inside the album; empty when none
};

// A file found by its date: its album and path inside it.
struct MediaPlace {
  std::string album;
  std::string path;
};

// A photo taken on a day of an earlier year, with its pixel size (0 when
// unknown).
struct MediaDayPhoto {
  int year = 0;
  MediaPlace place;
  int width = 0;
  int height = 0;
};

class CMediaIndex {
 public:
  // The index lives in the catalogue's file, opened on first use.
  explicit CMediaIndex(const CCatalog& catalog) : m_catalog(catalog) {}
  ~CMediaIndex();
  CMediaIndex(const CMediaIndex&) = delete;
  CMediaIndex& operator=(const CMediaIndex&) = delete;

  // --- the writer's side (one thread) ---
  // The folder's rows now: those of names not in keep go, rows are put in
  // (new or replacing), and the folder's sub-folders are what subfolders
  // names; those gone lose their rows, and all below them.
  int WriteFolder(const MediaFolder& folder, const std::vector<MediaRow>& rows, const std::vector<std::string>& keep,
                  const std::vector<std::string>& subfolders);
  // The folder and everything below it leave the index.
  int DropFolder(const MediaFolder& folder);
  // --- the readers' side (any thread) ---
  // Every folder the index knows of, by album and path.
  int Folders(std::vector<MediaFolder>& folders);
  // The rows of one folder, when the index knows it; 2 when it does not.
  int FolderRows(const MediaFolder& folder, std::vector<MediaRow>& rows);
  // The rows of the named files of one folder that it holds, in no order.
  int NamedRows(const MediaFolder& folder, const std::vector<std::string>& names, std::vector<MediaRow>& rows);
  // 2 when the index does not know the folder.
  int Summarize(const MediaFolder& folder, MediaSummary& summary);
  // Files taken in the year (and month 1-12, or any month when 0), newest
  // first, at most limit.
  int TakenIn(int year, int month, int limit, std::vector<MediaPlace>& places);
  // Photos taken on the month (1-12) and day of each year before
  // beforeYear, the latest year first, at most perYear of a year in the
  // order taken and at most limit in all; 2 when there is none. One range
  // of the date index a year, back to the oldest photo's.
  int TakenOnDay(int month, int day, int beforeYear, int perYear, int limit, std::vector<MediaDayPhoto>& photos);
  // The timeline (MediaTimeline.h): at most limit files of the scope on
  // the side of the key, newest first; from the newest when there is no
  // key. 2 when there are none.
  int Timeline(const TimelineScope& scope, const std::optional<TimelineKey>& key, TimelineSide side, int limit,
               std::vector<TimelineItem>& items);
  // The years the scope's files were taken in, newest first.
  int TimelineYears(const TimelineScope& scope, std::vector<int>& years);
  // The key of one file; 2 when the index does not hold it.
  int TimelineKeyOf(const std::string& album, const std::string& path, TimelineKey& key);

 private:
  struct Connection {
    sqlite3* db = nullptr;
    std::mutex cs;
  };
  int Open(Connection& connection);
  bool Known(sqlite3* db, const MediaFolder& folder);
  // Steps the statement's rows (f_path first, then the row's facts) into rows.
  static int ReadRows(CStatement& read, std::size_t skip, std::vector<MediaRow>& rows);
  int DropTree(sqlite3* db, const MediaFolder& folder);

  const CCatalog& m_catalog;
  Connection m_writer;
  Connection m_reader;
};

}  // namespace velto

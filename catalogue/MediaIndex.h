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
// Adds the search's names beside the index; an index written before them is
// emptied so the warmer writes it again, names and all.
int AddMediaNamesSchema(sqlite3* db);
// The map's index of the files that have a position (MediaPositions.cpp),
// added to a catalogue made before it; an SQLite result.
int AddMediaPositionIndex(sqlite3* db);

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
  // A photo's, for the search's names (catalogue/MediaNames.cpp); a row of
  // no folded name is no name to search.
  std::int64_t birthSeconds = 0;
  std::string nameKey;  // as a tag is keyed by the name
  std::string folded;   // the name in the search's form
};

// A photo as the search finds it by its name: its place and its times.
struct NamedPhoto {
  std::string album;
  std::string path;
  std::int64_t birthSeconds = 0;
  std::uint64_t writeTime = 0;
};

// A folder of an album: "" is the album's own folder, "a/b" one below it.
struct MediaFolder {
  std::string album;
  std::string folder;
};

// The path inside its album of a file named name in the folder.
std::string JoinInside(const std::string& folder, const std::string& name);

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

// A position in millionths of a degree, as the map is sent it: the page's
// numbers and the box it asks back about then name the same photos.
struct MediaPosition {
  std::int32_t latitude = 0;
  std::int32_t longitude = 0;
};
MediaPosition MicroDegrees(double latitude, double longitude);

// Inclusive bounds in millionths of a degree.
struct PositionBox {
  std::int32_t south = 0;
  std::int32_t west = 0;
  std::int32_t north = 0;
  std::int32_t east = 0;
};

// A file whose position lies in a box: its path inside the album.
struct PositionedFile {
  std::string path;
  MediaKind kind = MediaKind::Photo;
  std::int64_t takenSeconds = 0;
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
  // With births, a photo's birth time too, from the search's names.
  int FolderRows(const MediaFolder& folder, std::vector<MediaRow>& rows, bool births = false);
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
  // Photos whose folded name holds every one of the words (folded alike),
  // in the order their rows were first written, at most limit.
  int FindNames(const std::vector<std::string>& words, std::size_t limit, std::vector<NamedPhoto>& found);
  // The photo at the place, when there is one.
  int NamedAt(const std::string& album, const std::string& path, std::vector<NamedPhoto>& found);
  // The photos whose name gives the tag's name key.
  int NamedByKey(const std::string& nameKey, std::vector<NamedPhoto>& found);
  // The timeline (MediaTimeline.h): at most limit files of the scope on
  // the side of the key, newest first; from the newest when there is no
  // key. 2 when there are none.
  int Timeline(const TimelineScope& scope, const std::optional<TimelineKey>& key, TimelineSide side, int limit,
               std::vector<TimelineItem>& items);
  // The years the scope's files were taken in, newest first.
  int TimelineYears(const TimelineScope& scope, std::vector<int>& years);
  // The key of one file; 2 when the index does not hold it.
  int TimelineKeyOf(const std::string& album, const std::string& path, TimelineKey& key);
  // The positions of the files of tree (an album's own folder for all of
  // it) and below it, in no order (MediaPositions.cpp).
  int Positions(const MediaFolder& tree, std::vector<MediaPosition>& positions);
  // The files of tree and below it whose position lies in box: how many
  // (found), and the first limit of them newest first, after skipping from.
  int PositionedIn(const MediaFolder& tree, const PositionBox& box, std::size_t from, std::size_t limit,
                   std::vector<PositionedFile>& files, std::size_t& found);

 private:
  struct Connection {
    sqlite3* db = nullptr;
    std::mutex cs;
  };
  int Open(Connection& connection);
  bool Known(sqlite3* db, const MediaFolder& folder);
  // Steps the statement's rows (f_path first, then the row's facts) into rows.
  static int ReadRows(CStatement& read, std::size_t skip, std::vector<MediaRow>& rows, bool births = false);
  int DropTree(sqlite3* db, const MediaFolder& folder);
  // The search's names of the rows put, and of those gone, in the writer's
  // transaction.
  static int PutNames(sqlite3* db, const MediaFolder& folder, const std::vector<MediaRow>& rows);
  // One statement for all the paths: a folder may lose thousands at once.
  static int DropNamesAt(sqlite3* db, const std::string& album, const std::vector<std::string>& paths);
  static int DropNames(sqlite3* db, const MediaFolder& folder);
  static int ReadNamed(CStatement& read, std::vector<NamedPhoto>& found);

  const CCatalog& m_catalog;
  Connection m_writer;
  Connection m_reader;
};

}  // namespace velto

// The media index on a real catalogue file: an older file gains its tables
// and loses nothing; a folder's rows follow what the writer gives; a
// folder's counts take in everything below it and nothing beside it, its
// cover the first photo taken there; files are found by the year and month
// they were taken, and by a day of earlier years.

#include <algorithm>
#include <ctime>

#include "catalogue/MediaIndex.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

// Writes folders of media rows through CMediaIndex and reads them back as rows, counts, covers and
// dates, with plain SQL where the schema is in question. WriteFolder takes the rows that are new
// or changed, the names of the files to keep and the names of the sub-folders to keep; what is
// missing from the last two loses its rows. The index works on the same file as the fixture's
// catalogue, so albums and tags can be checked beside it. The small helpers build rows, sorted
// name lists and UTC times for the tests to compare.
MediaRow Photo(const std::string& name, std::uint64_t writeTime = 1, std::int64_t taken = 0) {
  MediaRow row;
  row.name = name;
  row.size = 100;
  row.writeTime = writeTime;
  row.takenSeconds = taken;
  return row;
}

// Sorts the names, so that a comparison does not depend on the order in which FolderRows gives its
// rows.
std::vector<std::string> NamesOf(const std::vector<MediaRow>& rows) {
  std::vector<std::string> names;
  for (const MediaRow& row : rows) names.push_back(row.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Gives midnight UTC of a day in seconds since 1970. timegm reads the fields as UTC, where mktime
// would take the machine's time zone and shift the day bounds the tests rely on. A tm counts years
// from 1900 and months from 0, so 2022, 7, 14 goes in as 122, 6, 14.
std::int64_t Utc(int year, int month, int day) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  return static_cast<std::int64_t>(timegm(&fields));
}

class MediaIndexTest : public CatalogueTest {
 protected:
  // Members of the base class are constructed first and destroyed last, so the catalogue outlives
  // the index that is built on it.
  CMediaIndex index{catalog};
};

TEST_F(MediaIndexTest, AnOlderCatalogueGainsTheIndexAndKeepsEveryAlbumAndTag) {
  Sql(path, "INSERT INTO t_folder (f_id, f_alias, f_directory, f_descript) VALUES ('a1', 'Trip', '/p/trip', 'd')");
  Sql(path, "INSERT INTO t_tag (f_name, f_create, f_modify, f_tag) VALUES ('00042_2', 'C1', 'M1', 'older')");
  // The index's connection may be the first to open the file.
  std::vector<MediaRow> rows;
  EXPECT_EQ(index.FolderRows({"a1", ""}, rows), kNothingFound);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM sqlite_master WHERE name IN ('t_media', 't_media_folder')"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(Aliases(List()), std::vector<std::string>{"Trip"});
  std::string tag;
  EXPECT_EQ(catalog.GetTag("C1", "M1", "00042_2", tag, error), kCatalogOk) << error;
  EXPECT_EQ(tag, "older");
  EXPECT_EQ(Sql(path, "SELECT f_id, f_alias, f_directory, f_descript FROM t_folder"),
            std::vector<std::string>{"a1|Trip|/p/trip|d"});
  // A second catalogue on the upgraded file adds nothing twice.
  CCatalog again;
  again.PrepareDatabase(path, dir.Path("no-shipped-copy.mdb"));
  std::vector<FolderRecord> albums;
  EXPECT_EQ(again.ListAlbums(albums, error), kCatalogOk) << error;
  EXPECT_EQ(Aliases(albums), std::vector<std::string>{"Trip"});
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM sqlite_master WHERE name = 't_media'"), std::vector<std::string>{"1"});
}

TEST_F(MediaIndexTest, AnIndexMadeBeforeGainsItsDateOfFolderIndexAndKeepsItsRows) {
  ASSERT_EQ(index.WriteFolder({"a1", ""}, {Photo("a.jpg")}, {"a.jpg"}, {}), kCatalogOk);
  // Takes away only the date index, leaving the tables and the row in place, as in a file made
  // before it.
  Sql(path, "DROP INDEX ix_media_folder_taken");
  CMediaIndex again(catalog);
  std::vector<MediaRow> rows;
  ASSERT_EQ(again.FolderRows({"a1", ""}, rows), kCatalogOk);
  EXPECT_EQ(NamesOf(rows), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM sqlite_master WHERE name = 'ix_media_folder_taken'"),
            std::vector<std::string>{"1"});
}

TEST_F(MediaIndexTest, AFolderFollowsItsFilesAddedChangedAndRemoved) {
  const MediaFolder folder{"a1", "2022/07"};
  std::vector<MediaRow> rows;
  EXPECT_EQ(index.FolderRows(folder, rows), kNothingFound);  // never written: not known
  ASSERT_EQ(index.WriteFolder(folder, {Photo("a.jpg"), Photo("b.jpg")}, {"a.jpg", "b.jpg"}, {}), kCatalogOk);
  ASSERT_EQ(index.FolderRows(folder, rows), kCatalogOk);
  EXPECT_EQ(NamesOf(rows), (std::vector<std::string>{"a.jpg", "b.jpg"}));

  // One added, one rewritten, one gone: only those rows are given.
  MediaRow rewritten = Photo("a.jpg", 2);
  rewritten.width = 4000;
  rewritten.height = 3000;
  rewritten.position = std::make_pair(51.5, -0.25);
  // b.jpg is in neither list and loses its row; a.jpg is in both and has its row replaced; c.jpg
  // is new.
  ASSERT_EQ(index.WriteFolder(folder, {rewritten, Photo("c.jpg")}, {"a.jpg", "c.jpg"}, {}), kCatalogOk);
  // Emptied by hand, so the check holds whether FolderRows clears the vector or appends to it.
  rows.clear();
  ASSERT_EQ(index.FolderRows(folder, rows), kCatalogOk);
  ASSERT_EQ(NamesOf(rows), (std::vector<std::string>{"a.jpg", "c.jpg"}));
  // The assertion above has proved that there are just these two rows, so the one wanted is the
  // second if it is not the first.
  const MediaRow& a = rows[0].name == "a.jpg" ? rows[0] : rows[1];
  EXPECT_EQ(a.writeTime, 2u);
  EXPECT_EQ(a.width, 4000);
  EXPECT_EQ(a.height, 3000);
  ASSERT_TRUE(a.position);
  EXPECT_DOUBLE_EQ(a.position->second, -0.25);
  const MediaRow& c = rows[0].name == "c.jpg" ? rows[0] : rows[1];
  // Fields that Photo leaves unset come back as width 0, duration -1 and no position.
  EXPECT_EQ(c.width, 0);
  EXPECT_EQ(c.durationMs, -1);
  EXPECT_FALSE(c.position);

  // An empty folder is known, and empty.
  ASSERT_EQ(index.WriteFolder(folder, {}, {}, {}), kCatalogOk);
  rows.clear();
  EXPECT_EQ(index.FolderRows(folder, rows), kCatalogOk);
  EXPECT_TRUE(rows.empty());
  // Another album's folder of the same path is another folder.
  EXPECT_EQ(index.FolderRows({"a2", "2022/07"}, rows), kNothingFound);
}

TEST_F(MediaIndexTest, ADatedTreeCountsEverythingBelowAFolderAndNothingBesideIt) {
  // Trip/2022/07/14, Trip/2022/08; beside them "2022 copy", "2022-old" and
  // "20220", whose names sort around "2022/".
  auto write = [&](const std::string& folder, std::vector<MediaRow> rows, std::vector<std::string> subfolders) {
    // Each file given is also kept, so one call of write states the whole content of a folder.
    std::vector<std::string> keep;
    for (const MediaRow& row : rows) keep.push_back(row.name);
    // A failed ASSERT inside a lambda leaves the lambda only; the test itself runs on.
    ASSERT_EQ(index.WriteFolder({"a1", folder}, rows, keep, subfolders), kCatalogOk) << folder;
  };
  // In byte order a space and "-" come before "/" and "0" comes right after it, so these names lie
  // close around "2022/" on both sides, and a bare prefix match on "2022" would take them in.
  write("", {}, {"2022", "2022 copy", "2022-old", "20220"});
  write("2022", {}, {"07", "08"});
  write("2022/07", {}, {"14"});
  MediaRow clip = Photo("clip.mov");
  clip.kind = MediaKind::Video;
  // All of these have the taken time 0, so the name decides the cover; z.jpg is given before b.jpg
  // so that the order of writing cannot produce the right answer.
  write("2022/07/14", {Photo("z.jpg"), Photo("b.jpg"), clip}, {});
  write("2022/08", {Photo("a.jpg")}, {});
  for (const char* beside : {"2022 copy", "2022-old", "20220"}) write(beside, {Photo("x.jpg")}, {});

  struct Case {
    const char* folder;
    std::uint64_t photos, videos, folders;
    const char* cover;
  };
  // Photos and videos count the whole tree, folders only the direct sub-folders. For the album's
  // top that is 2 + 1 + 3 = 6 photos and 4 folders, though 7 folders lie below it. Its cover is in
  // "2022 copy" because, with equal times, that path sorts first.
  const Case cases[] = {
      {"", 6, 1, 4, "2022 copy/x.jpg"},
      {"2022", 3, 1, 2, "2022/07/14/b.jpg"},  // no photo of its own: the first below
      {"2022/07", 2, 1, 1, "2022/07/14/b.jpg"},
      {"2022/07/14", 2, 1, 0, "2022/07/14/b.jpg"},
      {"2022/08", 1, 0, 0, "2022/08/a.jpg"},
  };
  for (const Case& c : cases) {
    MediaSummary summary;
    ASSERT_EQ(index.Summarize({"A1", c.folder}, summary), kCatalogOk) << c.folder;  // album keys ignore case
    EXPECT_EQ(summary.photos, c.photos) << c.folder;
    EXPECT_EQ(summary.videos, c.videos) << c.folder;
    EXPECT_EQ(summary.folders, c.folders) << c.folder;
    EXPECT_EQ(summary.cover, c.cover) << c.folder;
  }

  // A sub-folder gone from its parent takes its whole tree with it.
  write("2022", {}, {"08"});
  MediaSummary summary;
  ASSERT_EQ(index.Summarize({"a1", "2022"}, summary), kCatalogOk);
  // Only 08 was named, so 2022/07 went and 2022/07/14 with it: of three photos and one video,
  // a.jpg is left.
  EXPECT_EQ(summary.photos, 1u);
  EXPECT_EQ(summary.videos, 0u);
  EXPECT_EQ(summary.cover, "2022/08/a.jpg");
  EXPECT_EQ(index.Summarize({"a1", "2022/07/14"}, summary), kNothingFound);
  ASSERT_EQ(index.DropFolder({"a1", "2022"}), kCatalogOk);
  // Dropping 2022 takes the folders below it too, so 2022/08 is no longer known.
  EXPECT_EQ(index.Summarize({"a1", "2022/08"}, summary), kNothingFound);
  std::vector<MediaFolder> folders;
  ASSERT_EQ(index.Folders(folders), kCatalogOk);
  EXPECT_EQ(folders.size(), 4u);  // the album's own and the three beside
}

TEST_F(MediaIndexTest, FilesAreFoundByTheYearAndMonthTheyWereTaken) {
  // The dates sit on the edges of months and years. Adding 86399 gives the last second of a day,
  // so july.jpg is one second before august.jpg and eve.jpg one second before newyear.jpg; a bound
  // off by one second would move a file to the wrong month.
  ASSERT_EQ(index.WriteFolder({"a1", ""},
                              {Photo("newyear.jpg", 1, Utc(2022, 1, 1)), Photo("july.jpg", 1, Utc(2022, 7, 31) + 86399),
                               Photo("august.jpg", 1, Utc(2022, 8, 1)), Photo("eve.jpg", 1, Utc(2021, 12, 31) + 86399),
                               Photo("december.jpg", 1, Utc(2022, 12, 31) + 86399)},
                              {"newyear.jpg", "july.jpg", "august.jpg", "eve.jpg", "december.jpg"}, {}),
            kCatalogOk);
  struct Case {
    int year, month;
    std::vector<std::string> paths;  // newest first
  };
  // Month 0 asks for the whole year. Month 12 has its end in the next year, which december.jpg and
  // eve.jpg test with their last second.
  const Case cases[] = {
      {2022, 0, {"december.jpg", "august.jpg", "july.jpg", "newyear.jpg"}},
      {2022, 7, {"july.jpg"}},
      {2022, 12, {"december.jpg"}},
      {2021, 12, {"eve.jpg"}},
      {2023, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<MediaPlace> places;
    index.TakenIn(c.year, c.month, 10, places);
    std::vector<std::string> paths;
    for (const MediaPlace& place : places) paths.push_back(place.path);
    EXPECT_EQ(paths, c.paths) << c.year << "-" << c.month;
  }
  std::vector<MediaPlace> places;
  // Four files match 2022; the limit cuts the answer to two, still reported as kCatalogOk.
  EXPECT_EQ(index.TakenIn(2022, 0, 2, places), kCatalogOk);
  EXPECT_EQ(places.size(), 2u);
}

TEST_F(MediaIndexTest, AFoldersCoverIsTheFirstPhotoTakenInItOrBelowIt) {
  // Older than every photo in this test, so it would become the cover if the kind were not looked
  // at.
  MediaRow film = Photo("film.mov", 1, Utc(2000, 1, 1));
  film.kind = MediaKind::Video;
  ASSERT_EQ(index.WriteFolder({"a1", ""}, {Photo("a.jpg", 1, Utc(2023, 5, 1)), film}, {"a.jpg", "film.mov"}, {"x"}),
            kCatalogOk);
  ASSERT_EQ(index.WriteFolder({"a1", "x"}, {Photo("b.jpg", 1, Utc(2020, 5, 1))}, {"b.jpg"}, {"y"}), kCatalogOk);
  // Both photos have the same time and d.jpg is written first, so c.jpg can win only by its name.
  ASSERT_EQ(index.WriteFolder({"a1", "x/y"}, {Photo("d.jpg", 1, Utc(2019, 5, 1)), Photo("c.jpg", 1, Utc(2019, 5, 1))},
                              {"c.jpg", "d.jpg"}, {}),
            kCatalogOk);
  const std::pair<const char*, const char*> cases[] = {
      {"", "x/y/c.jpg"},  // the album's own photo, newer, gives way; a video is no cover; a tie goes by name
      {"x", "x/y/c.jpg"},
      {"x/y", "x/y/c.jpg"},
  };
  for (const auto& [folder, cover] : cases) {
    // A new summary for each case, so no cover is carried over from the one before.
    MediaSummary summary;
    ASSERT_EQ(index.Summarize({"a1", folder}, summary), kCatalogOk) << folder;
    EXPECT_EQ(summary.cover, cover) << folder;
  }
}

TEST_F(MediaIndexTest, PhotosOfADayAreFoundInEachEarlierYearWithinTheirBounds) {
  MediaRow film = Photo("film.mov", 1, Utc(2021, 7, 14));
  film.kind = MediaKind::Video;
  // The 14th of July 2021 runs from dawn.jpg at its first second to late.jpg at its last;
  // after.jpg is one second later and already on the next day. The rows are given out of time
  // order, so the order of the answer has to come from the query.
  std::vector<MediaRow> rows = {film,
                                Photo("noon.jpg", 1, Utc(2021, 7, 14) + 43200),
                                Photo("dawn.jpg", 1, Utc(2021, 7, 14)),
                                Photo("late.jpg", 1, Utc(2021, 7, 14) + 86399),
                                Photo("after.jpg", 1, Utc(2021, 7, 15)),
                                Photo("old.jpg", 1, Utc(1999, 7, 14) + 60),
                                Photo("now.jpg", 1, Utc(2024, 7, 14))};
  // rows[1] is noon.jpg. Its width and height are read back below from photos[1], where it follows
  // dawn.jpg.
  rows[1].width = 4000;
  rows[1].height = 3000;
  std::vector<std::string> keep;
  for (const MediaRow& row : rows) keep.push_back(row.name);
  ASSERT_EQ(index.WriteFolder({"a1", ""}, rows, keep, {"sub"}), kCatalogOk);
  // Taken in the same second as noon.jpg, to force a tie between two albums.
  ASSERT_EQ(index.WriteFolder({"a2", "sub"}, {Photo("other.jpg", 1, Utc(2021, 7, 14) + 43200)}, {"other.jpg"}, {}),
            kCatalogOk);

  auto found = [&](int perYear, int limit) {
    std::vector<MediaDayPhoto> photos;
    index.TakenOnDay(7, 14, 2024, perYear, limit, photos);
    std::vector<std::string> named;
    for (const MediaDayPhoto& p : photos)
      named.push_back(std::to_string(p.year) + " " + p.place.album + ":" + p.place.path);
    return named;
  };
  // The latest year first, each in the order taken, albums apart by key;
  // the year asked for and the next day are not on it, nor is a video.
  EXPECT_EQ(found(10, 10), (std::vector<std::string>{"2021 a1:dawn.jpg", "2021 a1:noon.jpg", "2021 a2:sub/other.jpg",
                                                     "2021 a1:late.jpg", "1999 a1:old.jpg"}));
  // perYear caps each year by itself and limit caps the whole answer: 1 and 10 give one photo each
  // from 2021 and 1999, while 10 and 2 stop within 2021.
  EXPECT_EQ(found(1, 10), (std::vector<std::string>{"2021 a1:dawn.jpg", "1999 a1:old.jpg"}));
  EXPECT_EQ(found(10, 2), (std::vector<std::string>{"2021 a1:dawn.jpg", "2021 a1:noon.jpg"}));
  std::vector<MediaDayPhoto> photos;
  ASSERT_EQ(index.TakenOnDay(7, 14, 2024, 2, 2, photos), kCatalogOk);
  EXPECT_EQ(photos[1].width, 4000);
  EXPECT_EQ(photos[1].height, 3000);
  EXPECT_EQ(index.TakenOnDay(7, 16, 2024, 10, 10, photos), kNothingFound);
  // The vector still held two photos from the call before, so TakenOnDay must clear it even when
  // it finds nothing.
  EXPECT_TRUE(photos.empty());
  EXPECT_EQ(index.TakenOnDay(7, 14, 1999, 10, 10, photos), kNothingFound) << "no year before the oldest";
  // There is no month 13; such a date gives kNothingFound, not an error.
  EXPECT_EQ(index.TakenOnDay(13, 1, 2024, 10, 10, photos), kNothingFound);
}

}  // namespace
}  // namespace velto::test

// The media index kept by the warmer beside a real server: it follows a
// file added, rewritten and removed in a watched folder, one row each; a
// year's album of months of days shows a cover and counts everything below
// it; the albums show the photos taken on this day in an earlier year; and
// the search finds a folder by its name and photos by the year or month
// they were taken.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "catalogue/MediaIndex.h"
#include "gallery/DirectoryEntry.h"
#include "gallery/FolderListings.h"
#include "gallery/Site.h"
#include "gallery/finding/NameIndex.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/thumbnails/ThumbnailWarmer.h"
#include "gallery/view/OnThisDay.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/QuickWarmer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// A photo whose camera clock read taken ("2022:07:14 10:00:00"); none when empty.
bool SavePhoto(const std::string& path, const std::string& taken, int width = 64, int height = 48) {
  // The size is a parameter because the tests tell photos apart by it: width and height are
  // checked in the index rows, and the pixel count settles which file is the larger.
  TestImage image(width, height, {90, 160, 60});
  // An empty taken leaves the photo without an EXIF date, so the index has to fall back on the
  // file's write time.
  if (!taken.empty()) image.SetExifText("ifd2-DateTimeOriginal", taken);
  // Written beside and moved in, as a copy ends, so no look finds half a file.
  const std::string part = path + ".part.jpg";
  // True only when both the save and the rename worked. The part name lies in the same folder, so
  // the rename stays within one file system and replaces an existing path in one step; rewriting a
  // photo through here gives it a new inode.
  return image.Save(part) && std::rename(part.c_str(), path.c_str()) == 0;
}

// Albums are numbered from 1 by the test server; the index keeps them by id.
constexpr const char* kAlbum = "1";

// Starts each test with a server and a warmer over one album whose first walk is already in the
// index. The tests then change files on disk and poll, through Row, Rows or Get, until the change
// shows, because the warmer works beside them and nothing tells them when it is done.
class MediaIndexWarming : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartImageLibrary("velto-test"));
    MakeEmptyCatalogue(m_gallery.Home().Path("velto.mdb"));
    m_album = m_gallery.Home().MakeDir("albums/trip");
    m_gallery.Home().MakeDir("albums/trip/Beach day");
    m_gallery.Home().MakeDir("albums/trip/2021/07/14");
    m_gallery.Home().MakeDir("albums/trip/2021/08");
    // The photos are laid down before the server and the warmer start, so the first walk meets
    // them as existing files. Their dates and places are what the tests count on: one photo of
    // 2022, two of one day in July 2021 and one of August 2021.
    ASSERT_TRUE(SavePhoto(m_album + "/Beach day/sand.jpg", "2022:07:14 10:00:00", 80, 40));
    ASSERT_TRUE(SavePhoto(m_album + "/2021/07/14/morning.jpg", "2021:07:14 08:00:00"));
    ASSERT_TRUE(SavePhoto(m_album + "/2021/07/14/evening.jpg", "2021:07:14 20:00:00"));
    ASSERT_TRUE(SavePhoto(m_album + "/2021/08/late.jpg", "2021:08:02 12:00:00"));
    // Without a date this one counts as taken when it was written, which makes it the newest photo
    // of the album.
    ASSERT_TRUE(SavePhoto(m_album + "/top.jpg", ""));
    m_gallery.SetAlbums({{"Trip", m_album}});
    ASSERT_TRUE(m_gallery.Start());
    m_warmer = QuickWarmer(m_gallery.Site());
    ASSERT_TRUE(m_warmer->Start());
    // The walk writes a folder's rows at a time: every folder of photos is in.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return Rows("Beach day").size() == 1 && Rows("2021/07/14").size() == 2 && Rows("2021/08").size() == 1;
        },
        60s))
        << "the first walk fills the index";
  }

  // The rows of one folder, named relative to the album; "" is the album's own folder. The status
  // of the read is dropped, so a caller sees only the rows that were delivered and polls again if
  // they are too few.
  std::vector<MediaRow> Rows(const std::string& folder) {
    std::vector<MediaRow> rows;
    m_gallery.Site().media->FolderRows({kAlbum, folder}, rows);
    return rows;
  }
  // Empty when the folder has no row of that name, which lets the tests wait for a row to come or
  // to go.
  std::optional<MediaRow> Row(const std::string& folder, const std::string& name) {
    for (MediaRow& row : Rows(folder)) {
      if (row.name == name) return row;
    }
    return std::nullopt;
  }
  // A missing answer gives an empty page and a status other than 200 its body, but either marks
  // the test failed. That holds inside a WaitUntil too: a later good answer does not undo it, so a
  // search for absent text cannot pass on a failed request.
  std::string Get(const std::string& target) {
    std::optional<HttpResponse> answer = GetWithin(m_gallery.Port(), target, 30000);
    EXPECT_TRUE(answer && answer->status == 200) << target;
    return answer ? answer->body : "";
  }

  GalleryServer m_gallery;
  std::string m_album;
  // Built on the gallery's Site, so it is declared after m_gallery: members are destroyed in
  // reverse order and the warmer goes first.
  std::unique_ptr<CThumbnailWarmer> m_warmer;
};

TEST_F(MediaIndexWarming, TheIndexFollowsAFileAddedRewrittenAndRemoved) {
  const std::optional<MediaRow> sand = Row("Beach day", "sand.jpg");
  ASSERT_TRUE(sand);
  EXPECT_EQ(sand->kind, MediaKind::Photo);
  EXPECT_EQ(sand->width, 80);
  EXPECT_EQ(sand->height, 40);
  EXPECT_EQ(sand->takenSeconds, 1657792800);  // 2022-07-14 10:00:00 read as UTC
  const std::optional<MediaRow> top = Row("", "top.jpg");
  ASSERT_TRUE(top);
  struct stat written {};
  ASSERT_EQ(::stat((m_album + "/top.jpg").c_str(), &written), 0);
  EXPECT_EQ(top->takenSeconds, written.st_mtime) << "no EXIF date: its write time";

  ASSERT_TRUE(SavePhoto(m_album + "/Beach day/waves.jpg", "2022:07:15 09:00:00"));
  ASSERT_TRUE(WaitUntil([&] { return Row("Beach day", "waves.jpg").has_value(); }, 30s)) << "added";
  // Exactly sand and waves: the name each photo was first written under has left no row behind.
  EXPECT_EQ(Rows("Beach day").size(), 2u);

  // The sides are swapped, 80 by 40 to 40 by 80, along with the date, so that a row only partly
  // renewed would show.
  ASSERT_TRUE(SavePhoto(m_album + "/Beach day/sand.jpg", "2023:01:02 03:04:05", 40, 80));
  ASSERT_TRUE(WaitUntil(
      [&] {
        // The row exists throughout, so its presence proves nothing; the new date, 2023-01-02
        // 03:04:05 read as UTC, is what tells the rewritten file.
        const std::optional<MediaRow> now = Row("Beach day", "sand.jpg");
        return now && now->takenSeconds == 1672628645;
      },
      30s))
      << "rewritten";
  EXPECT_EQ(Row("Beach day", "sand.jpg")->width, 40);

  std::filesystem::remove(m_album + "/Beach day/waves.jpg");
  ASSERT_TRUE(WaitUntil([&] { return !Row("Beach day", "waves.jpg").has_value(); }, 30s)) << "removed";
  // One row again, so rewriting sand did not add a second one.
  EXPECT_EQ(Rows("Beach day").size(), 1u);

  // Takes the day folder 14 with it, though only its parent is named here.
  std::filesystem::remove_all(m_album + "/2021/07");
  MediaSummary summary;
  ASSERT_TRUE(WaitUntil(
      [&] {
        return m_gallery.Site().media->Summarize({kAlbum, "2021/07/14"}, summary) == kNothingFound;
      },
      30s))
      << "a folder removed leaves with its photos";
  ASSERT_EQ(m_gallery.Site().media->Summarize({kAlbum, "2021"}, summary), kCatalogOk);
  // The summary counts the folders below: of the three photos of 2021 the two of July are gone and
  // late.jpg remains.
  EXPECT_EQ(summary.photos, 1u);
}

TEST_F(MediaIndexWarming, AYearsAlbumOfDaysShowsACoverAndCountsWhatIsBelowIt) {
  // Cuts one tile out of a page, from its link to the end of its list item, so that a check cannot
  // be met by a neighbouring tile. The closing quote belongs to the match: without it
  // "/view/Trip/" would also find "/view/Trip/2021/". Empty when there is no such link.
  auto tileOf = [](const std::string& page, const std::string& address) {
    const std::size_t at = page.find("href=\"" + address + "\"");
    return at == std::string::npos ? std::string() : page.substr(at, page.find("</li>", at) - at);
  };
  // "2021" holds no photo of its own: its cover is the first photo taken
  // below it, "morning" before "evening" of the same day, whatever their names.
  const std::string tile = tileOf(Get("/view/Trip/"), "/view/Trip/2021/");
  ASSERT_FALSE(tile.empty());
  EXPECT_NE(tile.find("/view/Trip/2021/07/14/morning.jpg?size="), std::string::npos) << tile;
  // Photos are counted at any depth, 2 in 07/14 and 1 in 08, but folders only directly below: 07
  // and 08, not 14.
  EXPECT_NE(tile.find("3 photos &middot; 2 folders"), std::string::npos) << tile;
  EXPECT_EQ(tile.find("nocover"), std::string::npos) << tile;
  // The album's own photo, first by name but taken today, gives way to the
  // oldest one three folders down.
  const std::string album = tileOf(Get("/view/"), "/view/Trip/");
  EXPECT_NE(album.find("/view/Trip/2021/07/14/morning.jpg?size="), std::string::npos) << album;
}

TEST_F(MediaIndexWarming, TheAlbumsShowThePhotosTakenOnThisDayInAnEarlierYear) {
  // Four years back, so that a 29 February has its day too.
  const CalendarDay today = LocalToday();
  char taken[32];
  // The text takes 19 characters and its terminator, well within the buffer.
  std::snprintf(taken, sizeof taken, "%04d:%02d:%02d 09:30:00", today.year - 4, today.month, today.day);
  ASSERT_TRUE(SavePhoto(m_album + "/Beach day/then.jpg", taken, 90, 60));
  ASSERT_TRUE(WaitUntil([&] { return Row("Beach day", "then.jpg").has_value(); }, 30s));
  const std::string albums = Get("/view/");
  const std::size_t strip = albums.find("<h2 id=onthisday>On this day</h2>");
  ASSERT_NE(strip, std::string::npos) << albums;
  const std::size_t heading = albums.find("<h3>4 years ago</h3>", strip);
  const std::size_t tile = albums.find("href=\"/view/Trip/Beach%20day/then.jpg\"", strip);
  // A missing piece fails these comparisons as well: find then gives npos, the largest value,
  // which is less than nothing. A lost heading fails here, a lost tile on the next line.
  EXPECT_LT(heading, tile);
  EXPECT_LT(tile, albums.find("</section>", strip));
  EXPECT_LT(albums.find("</section>", strip), albums.find("href=\"/view/Trip/\"")) << "the strip leads the albums";
}

TEST_F(MediaIndexWarming, TheSearchFindsFoldersByNameAndPhotosByWhenTheyWereTaken) {
  struct Case {
    const char* query;
    std::vector<const char*> found;  // addresses among the tiles
    std::vector<const char*> notFound;
  };
  // A plus in the query is an encoded space, so "july+2021" is two words that must both hold: it
  // leaves out late.jpg, which is of August. "beach" finds the folder alone, not the photos in it,
  // and "1999" must bring no photo at all.
  const Case cases[] = {
      {"beach", {"href=\"/view/Trip/Beach%20day/\""}, {"class=\"tile photo\""}},
      {"2022", {"/view/Trip/Beach%20day/sand.jpg"}, {"morning.jpg", "late.jpg"}},
      {"2021", {"morning.jpg", "evening.jpg", "late.jpg"}, {"sand.jpg"}},
      {"july+2021", {"morning.jpg", "evening.jpg"}, {"late.jpg", "sand.jpg"}},
      {"2021-08", {"late.jpg"}, {"morning.jpg"}},
      {"1999", {}, {".jpg?size="}},
  };
  for (const Case& c : cases) {
    const std::string page = Get(std::string("/view/search?q=") + c.query);
    for (const char* address : c.found) EXPECT_NE(page.find(address), std::string::npos) << c.query << ": " << address;
    for (const char* address : c.notFound)
      EXPECT_EQ(page.find(address), std::string::npos) << c.query << ": " << address;
  }
}

TEST_F(MediaIndexWarming, AFolderListingIsKeptForItsChunksAndForgottenWhenAFileChanges) {
  // Largest first: the folder's order is its files' sizes.
  ASSERT_TRUE(SavePhoto(m_album + "/2021/08/small.jpg", "", 16, 16));
  const std::string address = "/view/Trip/2021/08/?sort=2";
  // Compares where the two names first stand in the page. A missing name counts as last, since
  // npos is the largest position.
  auto order = [&] {
    const std::string page = Get(address);
    return page.find("small.jpg\"") < page.find("late.jpg\"") ? "small first" : "late first";
  };
  // The new file has to be indexed before the reads are counted, so that its arrival is less
  // likely to fall between the two requests and cost a second read.
  ASSERT_TRUE(WaitUntil([&] { return Row("2021/08", "small.jpg").has_value(); }, 30s));
  CFolderListings& listings = *m_gallery.Site().listings;
  const std::uint64_t before = listings.Reads();
  EXPECT_EQ(order(), std::string("late first"));
  EXPECT_EQ(order(), std::string("late first"));
  EXPECT_EQ(listings.Reads(), before + 1) << "the second chunk came from the kept listing";

  // Rewritten in place, the folder's own write time stays: the watch tells.
  {
    // Made outside the album, so the copy is the only change the watched folder sees. At 300 by
    // 300 it outweighs late.jpg's 64 by 48, which turns the order round.
    TestImage image(300, 300, {10, 20, 30});
    const std::string grown = m_gallery.Home().Path("grown.jpg");
    ASSERT_TRUE(image.Save(grown));
    std::filesystem::copy_file(grown, m_album + "/2021/08/small.jpg",
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_TRUE(WaitUntil([&] { return order() == std::string("small first"); }, 30s));
}

TEST_F(MediaIndexWarming, TheSearchsNamesFollowAFolderChangedWithoutAWalk) {
  // Looks for the photo's whole address, so a hit under an old folder name is not taken for one
  // under the new.
  auto found = [&](const std::string& word, const std::string& address) {
    return Get("/view/search?q=" + word).find("href=\"" + address + "\"") != std::string::npos;
  };
  // The names must be known before anything changes; otherwise the later hits could come from the
  // first fill rather than from following the change.
  ASSERT_TRUE(WaitUntil([&] { return found("morning", "/view/Trip/2021/07/14/morning.jpg"); }, 30s));
  ASSERT_TRUE(SavePhoto(m_album + "/2021/07/14/noon.jpg", ""));
  EXPECT_TRUE(WaitUntil([&] { return found("noon", "/view/Trip/2021/07/14/noon.jpg"); }, 30s)) << "added";
  std::filesystem::rename(m_album + "/2021/07", m_album + "/2021/July");
  EXPECT_TRUE(WaitUntil(
      [&] {
        // Both halves are asked in the same poll: the new address alone could appear while the old
        // one still lingers.
        return found("morning", "/view/Trip/2021/July/14/morning.jpg") &&
               !found("morning", "/view/Trip/2021/07/14/morning.jpg");
      },
      30s))
      << "a folder renamed: its photos under the new name only";
  std::filesystem::remove(m_album + "/2021/July/14/noon.jpg");
  EXPECT_TRUE(WaitUntil([&] { return !found("noon", "/view/Trip/2021/July/14/noon.jpg"); }, 30s)) << "removed";
  // Asked once, without waiting: the changes in one folder must not have cost another its names.
  EXPECT_TRUE(found("sand", "/view/Trip/Beach%20day/sand.jpg")) << "other folders keep theirs";
}

TEST_F(MediaIndexWarming, AfterTheWalkTheSearchReadsNamesAndTagsFromTheIndexNotFromMemory) {
  CNameIndex& names = *m_gallery.Site().names;
  ASSERT_TRUE(WaitUntil([&] { return names.KeptInIndex(); }, 60s)) << "the first round hands the names over";
  EXPECT_EQ(names.Size(), 0u) << "no name is held in memory";
  // A tag by its place, and an older one by the name checksum and times.
  std::vector<DirectoryEntry> day;
  ASSERT_TRUE(ReadDirectoryEntries(m_album + "/2021/07/14", false, day));
  // Builds the key a tag is stored under from the file's entry as it is on disk now. An absent
  // file fails the test and gets a default entry, so the end iterator is never read.
  auto keyOf = [&](const std::string& name) {
    auto entry = std::find_if(day.begin(), day.end(), [&](const DirectoryEntry& e) { return e.name == name; });
    EXPECT_NE(entry, day.end()) << name;
    return NameEntryOf("/Trip/2021/07/14/" + name, {}, entry == day.end() ? DirectoryEntry{} : *entry).key;
  };
  CCatalog& catalog = m_gallery.Site().catalog;
  std::string error;
  const TagKey morning = keyOf("morning.jpg");
  // This tag is given no place, only the keys; the next one also carries the album id and the path
  // within the album. The searches below must find both kinds alike.
  ASSERT_EQ(catalog.SetTag(morning.createKey, morning.modifyKey, morning.nameKey, "sunrise walk", error), kCatalogOk);
  const TagKey evening = keyOf("evening.jpg");
  ASSERT_EQ(catalog.SetTag(evening.createKey, evening.modifyKey, evening.nameKey, {kAlbum, "2021/07/14/evening.jpg"},
                           "sunset walk", error),
            kCatalogOk);
  struct Case {
    const char* query;
    std::vector<const char*> found;
    std::vector<const char*> notFound;
  };
  // Words match parts of names in any case: "EVEN" and "jp" both lie in evening.jpg, and "ng.j"
  // runs across the dot in morning.jpg and evening.jpg but not in late.jpg or top.jpg. "walk" is
  // in no file name, so it can only come from the tags.
  const Case cases[] = {
      {"sunrise", {"/view/Trip/2021/07/14/morning.jpg\"", "<span class=tag>sunrise walk</span>"}, {"evening.jpg"}},
      {"sunset", {"/view/Trip/2021/07/14/evening.jpg\"", "<span class=tag>sunset walk</span>"}, {"morning.jpg"}},
      {"walk", {"morning.jpg\"", "evening.jpg\""}, {"sand.jpg"}},
      {"EVEN+jp", {"evening.jpg\"", "<span class=tag>sunset walk</span>"}, {"morning.jpg"}},  // a name and its tag
      {"ng.j", {"morning.jpg\"", "evening.jpg\""}, {"late.jpg", "top.jpg"}},
  };
  for (const Case& c : cases) {
    const std::string page = Get(std::string("/view/search?q=") + c.query);
    for (const char* text : c.found) EXPECT_NE(page.find(text), std::string::npos) << c.query << ": " << text;
    for (const char* text : c.notFound) EXPECT_EQ(page.find(text), std::string::npos) << c.query << ": " << text;
  }
  // Checked again after the searches, since one that fell back on walking the folders would have
  // filled the names in memory.
  EXPECT_EQ(names.Size(), 0u) << "no search walked the albums";
}

}  // namespace
}  // namespace velto::test

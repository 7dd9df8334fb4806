// The owner's marks in the phone view, through the real server and
// dispatcher on real photos and a real catalogue file: the viewer's heart,
// set by its post and its form, shown to guests and refused to them and to
// other sites; the favourites across albums; the covers chosen for an
// album and a folder, before the first photo; the strip of photos taken on
// a day of earlier years.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/MediaIndex.h"
#include "gallery/Site.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/view/OnThisDay.h"
#include "gallery/view/ViewPages.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The tile whose link is href, up to its end; empty when there is none.
std::string TileOf(const std::string& page, const std::string& href) {
  const std::size_t at = page.find("href=\"" + href + "\"");
  if (at == std::string::npos) return "";
  const std::size_t start = page.rfind("<li", at);
  return page.substr(start, page.find("</li>", at) - start);
}

std::int64_t Utc(int year, int month, int day, int hour = 12) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  return static_cast<std::int64_t>(timegm(&fields));
}

class ViewMarksOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartImageLibrary("velto-test"));
    m_gallery.Home().MakeDir("albums/trip/day");
    m_gallery.Home().MakeDir("albums/garden");
    for (const char* name : {"trip/a.jpg", "trip/b.jpg", "trip/day/sun.jpg", "trip/day/zz.jpg", "garden/rose.jpg"})
      ASSERT_TRUE(TestImage(60, 40, {120, 80, 40}).Save(m_gallery.Home().Path(std::string("albums/") + name)));
    m_gallery.SetAlbums(
        {{"trip", m_gallery.Home().Path("albums/trip")}, {"garden", m_gallery.Home().Path("albums/garden")}});
    MakeEmptyCatalogue(m_gallery.Home().Path("velto.mdb"));
    m_gallery.SetWebShare(1);
    ASSERT_TRUE(m_gallery.Start());
  }

  std::string OwnHost() const { return "Host: 127.0.0.1:" + std::to_string(m_gallery.Port()) + "\r\n"; }
  // What the view's own script sends with its posts.
  static std::string SameOrigin() { return "Sec-Fetch-Site: same-origin\r\n"; }

  HttpResponse Get(const std::string& target, const std::string& from = "127.0.0.1") {
    std::optional<HttpResponse> answer =
        m_gallery.Exchange("GET " + target + " HTTP/1.1\r\n" + OwnHost() + SameOrigin() + "\r\n", from);
    EXPECT_TRUE(answer) << target;
    return answer.value_or(HttpResponse{});
  }
  HttpResponse Post(const std::string& target, const std::string& form, const std::string& proof = SameOrigin(),
                    const std::string& from = "127.0.0.1") {
    std::optional<HttpResponse> answer = m_gallery.Exchange(
        "POST " + target + " HTTP/1.1\r\n" + OwnHost() + proof +
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(form.size()) +
            "\r\n\r\n" + form,
        from);
    EXPECT_TRUE(answer) << target;
    return answer.value_or(HttpResponse{});
  }
  std::vector<std::string> Favourites() {
    return Sql(m_gallery.Home().Path("velto.mdb"), "SELECT f_album || ':' || f_path FROM t_favourite ORDER BY f_path");
  }
  std::vector<std::string> Covers() {
    return Sql(m_gallery.Home().Path("velto.mdb"),
               "SELECT f_album || ':' || f_folder || ':' || f_photo FROM t_cover ORDER BY f_folder");
  }

  GalleryServer m_gallery;
};

TEST_F(ViewMarksOverHttp, TheOwnersHeartIsShownToGuestsAndRefusedToThemAndToOtherSites) {
  const std::string remote = GalleryServer::kRemoteAddress;
  EXPECT_TRUE(Has(Get("/view/trip/a.jpg").body, "value=1><button id=heart class=ctl aria-pressed=false"));
  HttpResponse set = Post("/view/trip/a.jpg?action=favourite&reply=text", "favourite=1");
  EXPECT_EQ(set.status, 200);
  EXPECT_EQ(set.body, "1");
  // Without script: the heart's own form, answered by the viewer.
  HttpResponse form = Post("/view/garden/rose.jpg?action=favourite", "favourite=1");
  EXPECT_EQ(form.status, 200);
  EXPECT_TRUE(Has(form.body, "Added to the favourites.")) << form.body;
  EXPECT_TRUE(Has(form.body, "value=0><button id=heart class=ctl aria-pressed=true")) << form.body;
  const std::vector<std::string> marked = {"1:a.jpg", "2:rose.jpg"};
  ASSERT_EQ(Favourites(), marked);

  // Each tries to take a heart away and to choose a cover.
  struct Refused {
    const char* who;
    std::string proof;
    std::string from;
  };
  const Refused refused[] = {
      {"a guest under Web Share", SameOrigin(), remote},
      {"another site, through the owner's browser", "Sec-Fetch-Site: cross-site\r\n", "127.0.0.1"},
      {"another site's form", "Origin: http://evil.example\r\n", "127.0.0.1"},
      {"a post that proves nothing", "", "127.0.0.1"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(Post("/view/trip/a.jpg?action=favourite&reply=text", "favourite=0", r.proof, r.from).status, 403)
        << r.who;
    EXPECT_EQ(Post("/view/trip/a.jpg?action=favourite", "favourite=0", r.proof, r.from).status, 403) << r.who;
    EXPECT_EQ(Post("/view/trip/b.jpg?action=cover&reply=text", "for=album", r.proof, r.from).status, 403) << r.who;
  }
  EXPECT_EQ(Favourites(), marked);
  EXPECT_TRUE(Covers().empty());

  // The guest sees the hearts, the favourites' tile and their grid, but no
  // cover form.
  const std::string viewer = Get("/view/trip/a.jpg", remote).body;
  EXPECT_TRUE(Has(viewer, "aria-pressed=true")) << viewer;
  EXPECT_FALSE(Has(viewer, "id=coverform"));
  EXPECT_EQ(Get("/view/trip/a.jpg?get=favourite", remote).body, "1");
  EXPECT_EQ(Get("/view/trip/b.jpg?get=favourite", remote).body, "0");
  const std::string tile = TileOf(Get("/view/", remote).body, "/view/favourites");
  EXPECT_TRUE(Has(tile, "2 photos")) << tile;
  const std::string grid = Get("/view/favourites", remote).body;
  // Across albums, the latest heart first, each opening its viewer.
  const std::size_t rose = grid.find("href=\"/view/garden/rose.jpg\"");
  const std::size_t beach = grid.find("href=\"/view/trip/a.jpg\"");
  ASSERT_NE(rose, std::string::npos) << grid;
  ASSERT_NE(beach, std::string::npos) << grid;
  EXPECT_LT(rose, beach);
  EXPECT_TRUE(Has(grid, "data-count=2"));

  // Cleared by the owner, and gone with a photo the owner deletes.
  EXPECT_EQ(Post("/view/garden/rose.jpg?action=favourite&reply=text", "favourite=0").body, "0");
  EXPECT_EQ(Post("/view/trip/a.jpg?action=delete&reply=text", "confirm=yes").status, 200);
  EXPECT_TRUE(Favourites().empty());
  EXPECT_EQ(TileOf(Get("/view/").body, "/view/favourites"), "");
  EXPECT_TRUE(Has(Get("/view/favourites").body, "No favourites yet."));
  // Nothing to mark where there is no photo.
  EXPECT_EQ(Post("/view/trip/a.jpg?action=favourite&reply=text", "favourite=1").status, 404);
  EXPECT_EQ(Post("/view/trip/missing.jpg?action=favourite&reply=text", "favourite=1").status, 404);
  EXPECT_TRUE(Favourites().empty());
}

TEST_F(ViewMarksOverHttp, FavouritesShowOnlyWhatTheAlbumListAndAShareLinksFolderHold) {
  for (const char* photo : {"/view/trip/a.jpg", "/view/trip/day/sun.jpg", "/view/garden/rose.jpg"})
    ASSERT_EQ(Post(std::string(photo) + "?action=favourite&reply=text", "favourite=1").status, 200) << photo;
  // Stored by hand: a place that climbs out of its album, one of an album
  // no longer in the list, and a video.
  Sql(m_gallery.Home().Path("velto.mdb"),
      "INSERT INTO t_favourite (f_album, f_path, f_marked) VALUES ('1', '../garden/rose.jpg', 9e9), "
      "('7', 'gone.jpg', 9e9), ('1', 'clip.mp4', 9e9)");
  auto paths = [&](const std::string& scope) {
    std::vector<std::string> found;
    for (const FavouritePhoto& photo : VisibleFavourites(m_gallery.Site(), scope)) found.push_back(photo.path);
    return found;
  };
  EXPECT_EQ(paths(""), (std::vector<std::string>{"/garden/rose.jpg", "/trip/day/sun.jpg", "/trip/a.jpg"}));
  EXPECT_EQ(paths("/trip/day"), std::vector<std::string>{"/trip/day/sun.jpg"});
  EXPECT_EQ(paths("/trip/da"), std::vector<std::string>{}) << "a folder's name is not a prefix of another's";
  // An album gone from the list takes its hearts off the page, and they
  // come back with it.
  m_gallery.SetAlbums({{"trip", m_gallery.Home().Path("albums/trip")}});
  EXPECT_FALSE(Has(Get("/view/favourites").body, "/view/garden/"));
  EXPECT_TRUE(Has(TileOf(Get("/view/").body, "/view/favourites"), "2 photos<"));
  m_gallery.SetAlbums(
      {{"trip", m_gallery.Home().Path("albums/trip")}, {"garden", m_gallery.Home().Path("albums/garden")}});
  EXPECT_TRUE(Has(TileOf(Get("/view/").body, "/view/favourites"), "3 photos<"));
}

TEST_F(ViewMarksOverHttp, ManyFavouritesComeAChunkAtATime) {
  // The catalogue's first use adds the marks' tables.
  EXPECT_TRUE(Has(Get("/view/favourites").body, "No favourites yet."));
  std::string values;
  for (int i = 0; i < 65; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.jpg", i);
    m_gallery.Home().WriteFile(std::string("albums/garden/") + name, "not decoded here");
    values += std::string(i ? ", " : "") + "('2', '" + name + "', " + std::to_string(1000 + i) + ")";
  }
  Sql(m_gallery.Home().Path("velto.mdb"), "INSERT INTO t_favourite (f_album, f_path, f_marked) VALUES " + values);
  auto tiles = [](const std::string& page) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = page.find("class=\"tile photo\"", at)) != std::string::npos; ++at) ++count;
    return count;
  };
  const std::string first = Get("/view/favourites").body;
  EXPECT_EQ(tiles(first), 60u);
  EXPECT_TRUE(Has(first, "href=\"/view/garden/p64.jpg\"")) << "the latest first";
  EXPECT_TRUE(Has(first, "<a class=more href=\"/view/favourites/?from=60\">More (5 left)</a>")) << first;
  const std::string rest = Get("/view/favourites/?from=60&part=1").body;
  EXPECT_EQ(tiles(rest), 5u);
  EXPECT_TRUE(Has(rest, "href=\"/view/garden/p00.jpg\""));
  EXPECT_FALSE(Has(rest, "class=more"));
  EXPECT_FALSE(Has(rest, "<main>")) << "the tiles alone";
}

TEST_F(ViewMarksOverHttp, AChosenCoverLeadsTheAlbumsAndTheFoldersTile) {
  auto albumTile = [&] { return TileOf(Get("/view/").body, "/view/trip/"); };
  auto folderTile = [&] { return TileOf(Get("/view/trip/").body, "/view/trip/day/"); };
  // Before the index knows the folders: the first photo by name.
  EXPECT_TRUE(Has(albumTile(), "/view/trip/a.jpg?size=")) << albumTile();
  EXPECT_TRUE(Has(folderTile(), "/view/trip/day/sun.jpg?size=")) << folderTile();

  // The viewer offers the album, and the folder the photo is in.
  const std::string viewer = Get("/view/trip/day/zz.jpg").body;
  EXPECT_TRUE(Has(viewer, "action=\"/view/trip/day/zz.jpg?action=cover\"")) << viewer;
  EXPECT_TRUE(Has(viewer, "value=folder>Use as cover of &ldquo;day&rdquo;")) << viewer;
  EXPECT_FALSE(Has(Get("/view/trip/b.jpg").body, "value=folder")) << "a photo of the album's own folder";

  EXPECT_EQ(Post("/view/trip/day/zz.jpg?action=cover&reply=text", "for=album").body, "album");
  EXPECT_TRUE(Has(albumTile(), "/view/trip/day/zz.jpg?size=")) << albumTile();
  EXPECT_TRUE(Has(folderTile(), "/view/trip/day/sun.jpg?size=")) << "the folder keeps its own";
  // Without script, the form's folder button.
  EXPECT_TRUE(Has(Post("/view/trip/day/zz.jpg?action=cover", "for=folder").body, "now the cover of &quot;day&quot;"));
  EXPECT_TRUE(Has(folderTile(), "/view/trip/day/zz.jpg?size=")) << folderTile();
  // A photo of the album's own folder asked for as a folder's cover is the album's.
  EXPECT_EQ(Post("/view/trip/b.jpg?action=cover&reply=text", "for=folder").body, "album");
  EXPECT_TRUE(Has(albumTile(), "/view/trip/b.jpg?size=")) << albumTile();
  EXPECT_EQ(Covers(), (std::vector<std::string>{"1::b.jpg", "1:day:day/zz.jpg"}));

  // A chosen photo gone, the first one leads again.
  std::filesystem::remove(m_gallery.Home().Path("albums/trip/day/zz.jpg"));
  EXPECT_TRUE(Has(folderTile(), "/view/trip/day/sun.jpg?size=")) << folderTile();
}

TEST_F(ViewMarksOverHttp, TheStripOfADayShowsEachEarlierYearsPhotosLatestYearFirst) {
  // Album "1" is trip; "9" is in no list.
  MediaRow clip;
  clip.name = "clip.mp4";
  clip.kind = MediaKind::Video;
  clip.takenSeconds = Utc(2023, 7, 14);
  std::vector<MediaRow> rows = {clip};
  auto photo = [&rows](const char* name, std::int64_t taken) {
    MediaRow row;
    row.name = name;
    row.width = 300;
    row.height = 200;
    row.takenSeconds = taken;
    rows.push_back(row);
  };
  photo("year-ago.jpg", Utc(2024, 7, 14, 23) + 3599);
  photo("three-a.jpg", Utc(2022, 7, 14, 0));
  photo("three-b.jpg", Utc(2022, 7, 14, 9));
  photo("day-after.jpg", Utc(2022, 7, 15, 0));
  photo("day-before.jpg", Utc(2022, 7, 13, 23) + 3599);
  photo("this-year.jpg", Utc(2025, 7, 14));
  photo("leap.jpg", Utc(2024, 2, 29));
  photo("not-leap.jpg", Utc(2023, 3, 1));
  std::vector<std::string> names;
  for (const MediaRow& row : rows) names.push_back(row.name);
  CMediaIndex& index = *m_gallery.Site().media;
  ASSERT_EQ(index.WriteFolder({"1", ""}, rows, names, {}), kCatalogOk);
  MediaRow elsewhere = rows[1];
  ASSERT_EQ(index.WriteFolder({"9", ""}, {elsewhere}, {elsewhere.name}, {}), kCatalogOk);

  struct Case {
    CalendarDay today;
    std::vector<std::string> inOrder;  // headings and photo addresses
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {{2025, 7, 14},
       {"On this day", "1 year ago", "/view/trip/year-ago.jpg\"", "3 years ago", "/view/trip/three-a.jpg\"",
        "/view/trip/three-b.jpg\""},
       {"2 years ago", "clip.mp4", "day-after", "day-before", "this-year", "--ar:1.0000"}},
      {{2028, 2, 29}, {"4 years ago", "/view/trip/leap.jpg\""}, {"not-leap", "5 years ago"}},
      {{2027, 3, 1}, {"4 years ago", "/view/trip/not-leap.jpg\""}, {"/view/trip/leap.jpg"}},
  };
  for (const Case& c : cases) {
    const std::string strip = OnThisDayStrip(m_gallery.Site(), c.today);
    std::size_t at = 0;
    for (const std::string& piece : c.inOrder) {
      const std::size_t found = strip.find(piece, at);
      ASSERT_NE(found, std::string::npos) << c.today.year << ": " << piece << " in " << strip;
      at = found + piece.size();
    }
    for (const std::string& piece : c.absent) EXPECT_FALSE(Has(strip, piece)) << c.today.year << ": " << piece;
  }
  EXPECT_EQ(OnThisDayStrip(m_gallery.Site(), {2025, 1, 1}), "") << "no photo of the day: no strip";
  EXPECT_EQ(OnThisDayStrip(m_gallery.Site(), {2022, 7, 14}), "") << "the day's own year is not an earlier one";
}

}  // namespace
}  // namespace velto::test

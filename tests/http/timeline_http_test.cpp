// The timeline over loopback, fed by the warmer from real photos: every
// album's photos newest first under month headings; its pages followed
// older and newer, from the start and from a year, each photo once though
// a burst of one second runs across chunks and albums; the viewer opened
// from it stepping across albums, a video's player too; and a guest seeing
// all albums under Web Share, but only the link's folder when a share link
// lets them in.

#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalogue/Catalog.h"
#include "catalogue/MediaTimeline.h"
#include "gallery/Site.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/thumbnails/ThumbnailWarmer.h"
#include "gallery/view/TimelineView.h"
#include "gallery/view/ViewPages.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestVideos.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/QuickWarmer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRemote = GalleryServer::kRemoteAddress;
constexpr int kTripBurst = 250;  // with the rest, more than a viewer holds each way
constexpr int kHomeBurst = 10;
constexpr const char* kBurstTaken = "2022:03:03 03:03:03";

bool SavePhoto(const std::string& path, const std::string& taken) {
  TestImage image(24, 16, {90, 160, 60});
  image.SetExifText("ifd2-DateTimeOriginal", taken);
  const std::string part = path + ".part.jpg";
  return image.Save(part) && std::rename(part.c_str(), path.c_str()) == 0;
}

std::string Numbered(const char* stem, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%03d.jpg", stem, i);
  return name;
}

// A page's headings ("# July 2024") and tiles (their addresses) in order.
std::vector<std::string> Marks(const std::string& page) {
  static const std::regex kMark(R"re(<li class=day data-month=\S+ data-year=\d+><h2>([^<]*)</h2>|)re"
                                R"re(<li class="tile (?:photo|video)" style="--ar:[^"]*"><a href="([^"]*)")re");
  std::vector<std::string> marks;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), kMark); it != std::sregex_iterator(); ++it)
    marks.push_back((*it)[1].matched ? "# " + (*it)[1].str() : (*it)[2].str());
  return marks;
}

std::vector<std::string> Tiles(const std::string& page) {
  std::vector<std::string> tiles;
  for (const std::string& mark : Marks(page))
    if (!mark.starts_with("# ")) tiles.push_back(mark);
  return tiles;
}

// The cursor of the page's link to newer or older files; empty when none.
std::string Link(const std::string& page, const char* side) {
  const std::regex link(std::string("href=\"/view/timeline\\?") + side + "=([^\"]*)\"");
  std::smatch found;
  return std::regex_search(page, found, link) ? found[1].str() : "";
}

// The names of a viewer's sequence, or of the script's answer for more.
std::vector<std::string> SequenceNames(const std::string& text) {
  const std::size_t start = text.find("\"names\":[");
  if (start == std::string::npos) return {};
  const std::size_t end = text.find(']', start);
  std::vector<std::string> names;
  const std::regex name("\"([^\"]*)\"");
  const std::string list = text.substr(start + 9, end - start - 9);
  for (auto it = std::sregex_iterator(list.begin(), list.end(), name); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1].str());
  return names;
}

std::string Unescaped(std::string text) {
  for (std::size_t at; (at = text.find("&amp;")) != std::string::npos;) text.replace(at, 5, "&");
  return text;
}

// A real server with the warmer, once the index holds count files of the
// albums "Trip" (id 1) and "Home" (id 2) made in home/albums.
class TimelineServer : public ::testing::Test {
 protected:
  void Serve(std::size_t count) {
    const TempDir& home = m_gallery.Home();
    m_gallery.SetAlbums({{"Trip", home.Path("albums/trip")}, {"Home", home.Path("albums/home")}});
    ASSERT_TRUE(m_gallery.Start());
    m_warmer = QuickWarmer(m_gallery.Site());
    ASSERT_TRUE(m_warmer->Start());
    const TimelineScope all{{"1", "2"}, std::nullopt};
    ASSERT_TRUE(WaitUntil(
        [&] {
          std::vector<TimelineItem> items;
          m_gallery.Site().media->Timeline(all, std::nullopt, TimelineSide::kOlder, 1000, items);
          return items.size() == count;
        },
        60s))
        << "the first walk indexes every file";
  }

  HttpResponse Get(const std::string& target, const std::string& from = "127.0.0.1", const std::string& cookie = "") {
    std::string head = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!cookie.empty()) head += "Cookie: " + cookie + "\r\n";
    return m_gallery.Exchange(head + "Connection: close\r\n\r\n", from).value_or(HttpResponse{});
  }
  std::string Page(const std::string& target, const std::string& from = "127.0.0.1", const std::string& cookie = "") {
    HttpResponse answer = Get(target, from, cookie);
    EXPECT_EQ(answer.status, 200) << target;
    return answer.body;
  }

  GalleryServer m_gallery;
  std::unique_ptr<CThumbnailWarmer> m_warmer;
};

// A few dated photos in each album, and a burst of one second in both.
class Timeline : public TimelineServer {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartImageLibrary("velto-test"));
    const TempDir& home = m_gallery.Home();
    MakeEmptyCatalogue(home.Path("velto.mdb"));
    for (const char* folder :
         {"albums/trip/summer", "albums/trip/day", "albums/trip/burst", "albums/home/old", "albums/home/burst"})
      home.MakeDir(folder);
    ASSERT_TRUE(SavePhoto(home.Path("albums/home/garden.jpg"), "2024:07:20 09:00:00"));
    ASSERT_TRUE(SavePhoto(home.Path("albums/trip/summer/beach.jpg"), "2024:07:14 10:00:00"));
    ASSERT_TRUE(SavePhoto(home.Path("albums/trip/day/evening.jpg"), "2024:06:30 20:00:00"));
    ASSERT_TRUE(SavePhoto(home.Path("albums/home/old/winter.jpg"), "2021:01:05 12:00:00"));
    for (int i = 0; i < kTripBurst; ++i)
      ASSERT_TRUE(SavePhoto(home.Path("albums/trip/burst/" + Numbered("b", i)), kBurstTaken));
    for (int i = 0; i < kHomeBurst; ++i)
      ASSERT_TRUE(SavePhoto(home.Path("albums/home/burst/" + Numbered("h", i)), kBurstTaken));
    Serve(kAll);
  }

  static constexpr std::size_t kAll = 4 + kTripBurst + kHomeBurst;
};

TEST_F(Timeline, ShowsEveryAlbumNewestFirstUnderMonthHeadings) {
  const std::string page = Page("/view/timeline");
  const std::vector<std::string> marks = Marks(page);
  ASSERT_GE(marks.size(), 6u);
  const std::vector<std::string> start(marks.begin(), marks.begin() + 6);
  EXPECT_EQ(start, (std::vector<std::string>{"# July 2024", "/view/Home/garden.jpg?in=timeline",
                                             "/view/Trip/summer/beach.jpg?in=timeline", "# June 2024",
                                             "/view/Trip/day/evening.jpg?in=timeline", "# March 2022"}));
  EXPECT_EQ(Tiles(page).size(), 60u) << "one chunk";
  EXPECT_EQ(Link(page, "newer"), "") << "the first page starts at the newest";
  EXPECT_NE(Link(page, "older"), "");
  // The scrubber names each year once, newest first, and skips 2023.
  std::vector<std::string> years;
  const std::regex year("data-year=(\\d+)>\\d+</a>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), year); it != std::sregex_iterator(); ++it)
    years.push_back((*it)[1].str());
  EXPECT_EQ(years, (std::vector<std::string>{"2024", "2022", "2021"}));
  EXPECT_NE(Page("/view/").find("href=\"/view/timeline\">Timeline</a>"), std::string::npos)
      << "the albums' page leads here";
}

TEST_F(Timeline, PagesFollowedBothWaysHoldEachPhotoOnce) {
  // Older chunks from the start, as the script asks for them, to the end.
  std::vector<std::string> down;
  std::string page = Page("/view/timeline");
  std::size_t headings = 0;
  for (int chunk = 0; chunk < 10; ++chunk) {
    for (const std::string& mark : Marks(page)) {
      if (mark.starts_with("# "))
        ++headings;
      else
        down.push_back(mark);
    }
    const std::string older = Link(page, "older");
    if (older.empty()) break;
    page = Page("/view/timeline?older=" + Unescaped(older) + "&part=1");
    EXPECT_EQ(page.find("<main"), std::string::npos) << "a chunk is its tiles alone";
  }
  EXPECT_EQ(down.size(), kAll);
  EXPECT_EQ(std::set<std::string>(down.begin(), down.end()).size(), kAll) << "none twice across the cuts";
  EXPECT_EQ(down.back(), "/view/Home/old/winter.jpg?in=timeline");
  EXPECT_EQ(headings, 4u) << "the burst's month is headed once, though it runs over three chunks";

  // A year jumped to starts at its newest photo; newer chunks lead back up
  // to the start, older ones down to the end, and together they are the same order.
  for (const auto& [year, first] :
       std::vector<std::pair<std::string, std::size_t>>{{"2022", 3}, {"2023", 3}, {"2021", kAll - 1}}) {
    page = Page("/view/timeline?year=" + year);
    std::vector<std::string> tiles = Tiles(page);
    ASSERT_FALSE(tiles.empty()) << year;
    EXPECT_EQ(tiles.front(), down[first]) << year;
    EXPECT_EQ(Marks(page).front().substr(0, 2), "# ") << year << " opens with its month";
    EXPECT_EQ(Link(Page("/view/timeline?year=" + year + "&part=1"), "newer"), Link(page, "newer"))
        << "the script's jump, too, loads upwards from " << year;
    std::vector<std::string> up;
    for (std::string newer = Link(page, "newer"); !newer.empty();) {
      const std::string chunk = Page("/view/timeline?newer=" + Unescaped(newer) + "&part=1");
      std::vector<std::string> above = Tiles(chunk);
      up.insert(up.begin(), above.begin(), above.end());
      newer = Link(chunk, "newer");
      ASSERT_LT(up.size(), kAll) << year;
    }
    EXPECT_EQ(up, std::vector<std::string>(down.begin(), down.begin() + static_cast<long>(first))) << year;
    EXPECT_EQ(Link(page, "older").empty(), first + tiles.size() == kAll) << year;
    EXPECT_EQ(tiles, std::vector<std::string>(down.begin() + static_cast<long>(first),
                                              down.begin() + static_cast<long>(first + tiles.size())))
        << year;
  }
}

TEST_F(Timeline, OddAddressesStartAtTheNewestOrShowNothing) {
  struct Case {
    const char* query;
    const char* first;  // empty: no tiles
  };
  const Case cases[] = {
      {"year=99999999999", "/view/Home/garden.jpg?in=timeline"},
      {"year=-3", ""},
      {"year=", "/view/Home/garden.jpg?in=timeline"},
      {"older=not-a-cursor", "/view/Home/garden.jpg?in=timeline"},
      {"older=1,2", "/view/Home/garden.jpg?in=timeline"},
      {"older=99999999999999999999,1,x", "/view/Home/garden.jpg?in=timeline"},
      {"newer=9223372036854775807,%FF,%FF", ""},
      {"older=-9223372036854775808,,", ""},
      {"start=/Nowhere/x.jpg", "/view/Home/garden.jpg?in=timeline"},
      {"start=/Home/", "/view/Home/garden.jpg?in=timeline"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> tiles = Tiles(Page(std::string("/view/timeline?") + c.query));
    EXPECT_EQ(tiles.empty() ? "" : tiles.front(), c.first) << c.query;
  }
}

TEST_F(Timeline, TheViewerStepsThroughTheTimelineAcrossAlbums) {
  const std::string viewer = Page("/view/Trip/summer/beach.jpg?in=timeline");
  EXPECT_NE(viewer.find("rel=prev href=\"/view/Home/garden.jpg?in=timeline\""), std::string::npos);
  EXPECT_NE(viewer.find("rel=next href=\"/view/Trip/day/evening.jpg?in=timeline\""), std::string::npos);
  EXPECT_NE(viewer.find("<span id=counter>July 2024</span>"), std::string::npos);
  EXPECT_NE(viewer.find("\"names\":[\"Home/garden.jpg\",\"Trip/summer/beach.jpg\",\"Trip/day/evening.jpg\","),
            std::string::npos);
  // Its way back is the timeline at the photo, with the newer ones above.
  EXPECT_NE(viewer.find("href=\"/view/timeline?start=/Trip/summer/beach.jpg\" aria-label=\"Back to the timeline\""),
            std::string::npos);
  const std::string back = Page("/view/timeline?start=/Trip/summer/beach.jpg");
  EXPECT_EQ(Tiles(back).front(), "/view/Trip/summer/beach.jpg?in=timeline");
  EXPECT_NE(Link(back, "newer"), "");
  // The oldest photo has no next step but the timeline; opened from its
  // folder, the viewer keeps the folder's order.
  const std::string last = Page("/view/Home/old/winter.jpg?in=timeline");
  EXPECT_NE(last.find("rel=next href=\"/view/timeline?start=/Home/old/winter.jpg\""), std::string::npos);
  EXPECT_NE(Page("/view/Trip/summer/beach.jpg").find("<span id=counter>1 / 1</span>"), std::string::npos);

  // The viewer holds a run of names each way; past its end, the cursor it
  // carries fetches the rest, to the timeline's end.
  const std::string first = Page("/view/Home/garden.jpg?in=timeline");
  EXPECT_NE(first.find("\"newer\":null"), std::string::npos) << "nothing above the newest";
  const std::vector<std::string> held = SequenceNames(first);
  ASSERT_EQ(held.size(), kTimelineNames + 1);
  std::smatch found;
  ASSERT_TRUE(std::regex_search(first, found, std::regex("\"older\":\"([^\"]*)\""))) << "more lie below";
  const HttpResponse rest = Get("/view/timeline?get=names&older=" + found[1].str());
  EXPECT_EQ(rest.Header("content-type").substr(0, 16), "application/json");
  const std::vector<std::string> below = SequenceNames(rest.body);
  EXPECT_EQ(below.size(), kAll - held.size());
  EXPECT_EQ(below.empty() ? "" : below.back(), "Home/old/winter.jpg");
  EXPECT_NE(rest.body.find("\"older\":null"), std::string::npos) << "the end";
  EXPECT_EQ(std::set<std::string>(below.begin(), below.end()).count(held.back()), 0u) << "none twice";
  // From below, the run nearest the key, and a cursor past it.
  const HttpResponse above = Get("/view/timeline?get=names&newer=" + TimelineCursor({0, "1", "x"}));
  EXPECT_EQ(SequenceNames(above.body).size(), kTimelineNames);
  EXPECT_EQ(SequenceNames(above.body).back(), "Home/old/winter.jpg");
  EXPECT_NE(above.body.find("\"newer\":\""), std::string::npos);
}

TEST_F(Timeline, AGuestSeesAllAlbumsUnderWebShareAndOnlyTheLinksFolderWithALink) {
  m_gallery.SetWebShare(1);
  EXPECT_EQ(Tiles(Page("/view/timeline", kRemote)).front(), "/view/Home/garden.jpg?in=timeline");

  m_gallery.SetWebShare(0);
  EXPECT_EQ(Get("/view/timeline", kRemote).status, 403) << "no link, no sharing";
  ShareLinkRow link;
  link.token = NewShareLinkToken();
  link.label = "Grandma";
  link.album = "1";
  link.path = "day";
  std::string error;
  ASSERT_EQ(m_gallery.Site().catalog.AddShareLink(link, error), kCatalogOk) << error;
  const HttpResponse opened = Get("/s/" + link.token, kRemote);
  ASSERT_EQ(opened.status, 302);
  const std::string cookie = opened.Header("set-cookie").substr(0, opened.Header("set-cookie").find(';'));

  const std::string page = Page("/view/timeline", kRemote, cookie);
  EXPECT_EQ(Marks(page), (std::vector<std::string>{"# June 2024", "/view/Trip/day/evening.jpg?in=timeline"}));
  EXPECT_EQ(page.find("data-year=2022"), std::string::npos) << "nor the years of what it may not see";
  // Cursors and years lead nowhere outside, and the viewer steps nowhere else.
  EXPECT_EQ(Tiles(Page("/view/timeline?year=2022", kRemote, cookie)), std::vector<std::string>{});
  EXPECT_EQ(Tiles(Page("/view/timeline?newer=" + TimelineCursor({0, "2", "a"}) + "&part=1", kRemote, cookie)),
            (std::vector<std::string>{"/view/Trip/day/evening.jpg?in=timeline"}));
  const std::string viewer = Page("/view/Trip/day/evening.jpg?in=timeline", kRemote, cookie);
  EXPECT_NE(viewer.find("\"names\":[\"Trip/day/evening.jpg\"]"), std::string::npos);
  EXPECT_EQ(viewer.find("garden"), std::string::npos);
  EXPECT_EQ(Get("/view/timeline?start=/Home/garden.jpg", kRemote, cookie).body.find("garden"), std::string::npos);
  EXPECT_EQ(Get("/view/Home/garden.jpg?in=timeline", kRemote, cookie).status, 403);
}

// A video among the photos: a tile with its length, in the order of its
// write time, and its player's steps are the timeline's too.
class TimelineWithVideo : public TimelineServer {
 protected:
  void SetUp() override {
    if (!HaveVideoTools()) GTEST_SKIP() << "no ffmpeg";
    ASSERT_TRUE(StartImageLibrary("velto-test"));
    const TempDir& home = m_gallery.Home();
    MakeEmptyCatalogue(home.Path("velto.mdb"));
    home.MakeDir("albums/trip");
    home.MakeDir("albums/home");
    ASSERT_TRUE(SavePhoto(home.Path("albums/home/garden.jpg"), "2024:07:20 09:00:00"));
    ASSERT_TRUE(SavePhoto(home.Path("albums/trip/beach.jpg"), "2024:06:01 10:00:00"));
    const std::string video = home.Path("albums/trip/waves.mp4");
    ASSERT_TRUE(MakeVideo(video, "testsrc=duration=2:size=160x120:rate=10", H264()));
    // Without a date of its own a video is taken when it was written.
    const struct timeval written[2] = {{1720000000, 0}, {1720000000, 0}};  // 2024-07-03 09:46:40 UTC
    ASSERT_EQ(::utimes(video.c_str(), written), 0);
    Serve(3);
  }
};

TEST_F(TimelineWithVideo, AVideoHasItsTileAndStepsThroughTheTimeline) {
  const std::string page = Page("/view/timeline");
  EXPECT_EQ(Tiles(page),
            (std::vector<std::string>{"/view/Home/garden.jpg?in=timeline", "/view/Trip/waves.mp4?in=timeline",
                                      "/view/Trip/beach.jpg?in=timeline"}));
  EXPECT_NE(page.find("<li class=\"tile video\""), std::string::npos);
  const std::string player = Page("/view/Trip/waves.mp4?in=timeline");
  EXPECT_NE(player.find("rel=prev href=\"/view/Home/garden.jpg?in=timeline\""), std::string::npos);
  EXPECT_NE(player.find("rel=next href=\"/view/Trip/beach.jpg?in=timeline\""), std::string::npos);
  EXPECT_NE(player.find("<span id=counter>July 2024</span>"), std::string::npos);
  // The photo's viewer names the video among its steps, for the script to
  // open in its player.
  const std::string viewer = Page("/view/Home/garden.jpg?in=timeline");
  EXPECT_NE(viewer.find("\"videos\":[1]"), std::string::npos);
}

}  // namespace
}  // namespace velto::test

// The entry pages and the music list as a browser receives them: through
// the real server and dispatcher, with the path mapping and settings of a
// temporary home.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ConfigFile.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

// Must match the page's markup byte for byte, including the two spaces before width.
constexpr const char* kSpacerRow = "<TR><TD height=50  width=\"100%\"></TD></TR>";

// Counts matches that don't overlap, as each search resumes behind the last match. The piece must
// not be empty, or the search would never advance.
std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

// Unlike a fixture that starts the server in SetUp, this one leaves Start to each test, so that
// music files can be in place first. Albums and settings are also changed while the server runs.
class GalleryPagesOverHttp : public ::testing::Test {
 protected:
  // Each extra header must bring its own line end; the final one added here closes the head.
  // Without an answer the test is marked failed and goes on with an empty response.
  HttpResponse Get(const std::string& target, const std::string& headers = "") {
    std::optional<HttpResponse> response =
        m_gallery.Exchange("GET " + target + " HTTP/1.1\r\nConnection: keep-alive\r\n" + headers + "\r\n");
    EXPECT_TRUE(response) << target;
    return response.value_or(HttpResponse{});
  }

  // Replaces the whole album list with a1 to aN; a count of 0 leaves it empty.
  void SetAlbumCount(int count) {
    std::vector<std::pair<std::string, std::string>> albums;
    for (int i = 1; i <= count; ++i)
      albums.emplace_back("a" + std::to_string(i), m_gallery.Home().MakeDir("albums/a" + std::to_string(i)));
    m_gallery.SetAlbums(albums);
  }

  GalleryServer m_gallery;
};

TEST_F(GalleryPagesOverHttp, AlbumIndexLaysOutRowsForEveryAlbumCount) {
  // Three albums take three rows, so 7 - 3 = 4 fillers plus one make 5. From eight albums on there
  // is nothing left to fill and just the extra row remains.
  ASSERT_TRUE(m_gallery.Start());
  // albums: spacer rows in all (the filler up to seven rows, plus one more)
  const std::vector<std::pair<int, std::size_t>> cases = {{0, 8}, {3, 5}, {8, 1}, {14, 1}, {15, 1}};
  for (auto [albums, spacers] : cases) {
    SetAlbumCount(albums);
    HttpResponse page = Get("/folder.htm");
    EXPECT_EQ(page.statusLine, "HTTP/1.1 200 Ok") << albums;
    EXPECT_EQ(Count(page.body, kSpacerRow), spacers) << albums << " albums";
    // One icon per album also shows that an empty cell is drawn without one.
    EXPECT_EQ(Count(page.body, "src=\"/icons/album.gif\""), static_cast<std::size_t>(albums)) << albums;
  }
  // Fifteen albums: eight rows, album 9 beside album 1, the last right cell empty.
  std::string body = Get("/folder.htm").body;
  // The closing quote keeps "/a1" from matching "/a10" to "/a15".
  std::size_t first = body.find("href=\"/a1\"");
  std::size_t ninth = body.find("href=\"/a9\"");
  std::size_t second = body.find("href=\"/a2\"");
  ASSERT_NE(first, std::string::npos);
  // The markup runs row by row, so a1, a9, a2 is the order of two columns filled downwards. A
  // missing a9 would give npos and fail the second comparison.
  EXPECT_LT(first, ninth);
  EXPECT_LT(ninth, second);
}

TEST_F(GalleryPagesOverHttp, ThemeChosenOnTheIndexTravelsInTheCookie) {
  ASSERT_TRUE(m_gallery.Start());
  HttpResponse chosen = Get("/folder.htm?css=red");
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(chosen.Header("set-cookie").rfind("fwcssid=red;expires=", 0), 0u) << chosen.Header("set-cookie");
  EXPECT_NE(chosen.Header("set-cookie").find(";PATH=/"), std::string::npos);
  EXPECT_NE(chosen.body.find("href=\"/ts_red.css\""), std::string::npos);

  HttpResponse later = Get("/folder.htm", "Cookie: fwcssid=red\r\n");
  // A theme that arrives by cookie is applied but not set again.
  EXPECT_EQ(later.Header("set-cookie"), "");
  EXPECT_NE(later.body.find("href=\"/ts_red.css\""), std::string::npos);

  // With neither query nor cookie the page is blue again: the earlier choice of red lives in the
  // browser, not in the server.
  EXPECT_NE(Get("/folder.htm").body.find("href=\"/ts_blue.css\""), std::string::npos);
  // The main page ignores the query.
  EXPECT_EQ(Get("/?css=red").body, Get("/").body);
}

TEST_F(GalleryPagesOverHttp, PlaylistListsTheMusicFilesByName) {
  std::string music = m_gallery.Home().MakeDir("music");
  m_gallery.Home().WriteFile("music/song one.mp3", "ID3 tune");
  // Only the first of the three lines reaches the playlist, with its surrounding blanks trimmed.
  // The second has no slash, and the third names a file that was never written.
  m_gallery.Home().WriteFile("music.txt", "  " + music + "/song one.mp3 \r\nno separator\r\n" + music + "/last.mp3");
  ASSERT_TRUE(m_gallery.Start());

  HttpResponse playlist = Get("/mp3.m3u?id=12");
  EXPECT_EQ(playlist.statusLine, "HTTP/1.1 200 Ok");
  EXPECT_EQ(playlist.Header("content-type"), "audio/x-mpegurl");
  // The folder on disk is replaced by /bgmusic/ and the space stays as it is; the request below
  // encodes it as %20.
  EXPECT_EQ(playlist.body, "/bgmusic/song one.mp3\r\n");

  // The player then asks for the file by that name.
  HttpResponse song = Get("/bgmusic/song%20one.mp3");
  EXPECT_EQ(song.status, 200);
  EXPECT_EQ(song.body, "ID3 tune");
}

TEST_F(GalleryPagesOverHttp, EmptyMusicListGivesAnEmptyPlaylist) {
  m_gallery.Home().WriteFile("music.txt", "");
  ASSERT_TRUE(m_gallery.Start());
  HttpResponse playlist = Get("/mp3.m3u");
  // An empty list is still answered as a playlist, with a stated length of zero.
  EXPECT_EQ(playlist.Header("content-length"), "0");
  EXPECT_EQ(playlist.Header("content-type"), "audio/x-mpegurl");
}

TEST_F(GalleryPagesOverHttp, MusicPageFollowsTheShuffleAndRepeatSwitches) {
  ASSERT_TRUE(m_gallery.Start());
  std::string defaults = Get("/music.htm").body;  // no settings: shuffle off, repeat on
  EXPECT_NE(defaults.find("shuffle: false"), std::string::npos);
  EXPECT_NE(defaults.find("loop: true"), std::string::npos);

  // Written after Start, so the page has to read the switches on each request. Both are flipped
  // from their defaults.
  m_gallery.Config().WriteInt("Options", "Shuffle", 1);
  m_gallery.Config().WriteInt("Options", "Repeat", 0);
  // The upper-case address must reach the same page.
  std::string switched = Get("/MUSIC.HTM").body;
  EXPECT_NE(switched.find("shuffle: true"), std::string::npos);
  EXPECT_NE(switched.find("loop: false"), std::string::npos);
}

}  // namespace
}  // namespace velto::test

/*
 * Sends requests through the gallery's page dispatch and checks which page answers, or that none
 * does. The first test runs a table of paths, queries and path kinds and reduces each answer to a
 * short label with PageOf, so that one string comparison covers a page, a playlist or an unhandled
 * request. The other tests look at whole answers, connection headers and the status of refused
 * POSTs. The fixture supplies Get, Post and the temporary home in which the music list is written.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/gallery/GalleryPageFixture.h"

namespace velto::test {
namespace {

// Which page answered, told by its title (the playlist by its first entry).
std::string PageOf(const GalleryPageTest::Answer& answer) {
  // An unhandled request must also leave the raw answer at "untouched"; if it does not, the label
  // differs from the expected "not handled" and the case fails.
  if (!answer.handled) return answer.raw == "untouched" ? "not handled" : "not handled, response changed";
  const std::string& body = answer.response.body;
  if (body.rfind("/bgmusic/", 0) == 0) return "playlist";
  std::size_t title = body.find("<TITLE>");
  if (title == std::string::npos) title = body.find("<title>");
  if (title == std::string::npos) return "untitled";
  // Both spellings of the tag are 7 characters long. For "<title>Empty</title>" at 0 the text
  // starts at 7, the next "<" is at 12, and the length is 12 - 0 - 7 = 5.
  return body.substr(title + 7, body.find('<', title + 7) - title - 7);
}

struct RouteCase {
  const char* path;
  const char* query;
  PathKind kind;
  const char* page;
};

TEST_F(GalleryPageTest, FixedPathsAreAnsweredBeforeAnythingElse) {
  m_home.WriteFile("music.txt", "/music/a.mp3\r\n");
  const char* main = "My Digital Photo Album";
  const char* index = "Tessaly Digital Photo Album Manager";
  const RouteCase cases[] = {
      {"/", "/", PathKind::kOther, main},
      {"/default.htm", "/", PathKind::kOther, main},
      // The main page's names are compared exactly; others ignore letter case.
      {"/Default.htm", "/", PathKind::kOther, "not handled"},
      {"/DEFAULT.HTM", "/", PathKind::kOther, "not handled"},
      {"/empty.htm", "/", PathKind::kOther, "Empty"},
      {"/EMPTY.HTM", "/", PathKind::kOther, "Empty"},
      {"/Music.htm", "/", PathKind::kOther, "Background music"},
      {"/mp3.m3u", "id=12", PathKind::kOther, "playlist"},
      {"/MP3.M3U", "/", PathKind::kOther, "playlist"},
      {"/folder.htm", "/", PathKind::kOther, index},
      {"/Folder.htm", "/", PathKind::kOther, index},
      // Actions are only looked at after the fixed paths.
      {"/", "action=lt", PathKind::kOther, main},
      {"/folder.htm", "action=lt", PathKind::kOther, index},
      // An album named like a fixed page cannot hide it.
      {"/folder.htm", "/", PathKind::kAlbumFolder, index},
      // Music and album files are static files.
      {"/bgmusic/a.mp3", "/", PathKind::kMusic, "not handled"},
      {"/trip/photo.jpg", "/", PathKind::kAlbumFile, "not handled"},
      {"/nothing.htm", "/", PathKind::kOther, "not handled"},
  };
  for (const RouteCase& c : cases) {
    EXPECT_EQ(PageOf(Get(c.path, c.query, "", c.kind)), c.page) << c.path << "?" << c.query;
  }
}

TEST_F(GalleryPageTest, MainPageIgnoresQueryAndCookies) {
  std::string plain = Get("/").raw;
  EXPECT_EQ(Get("/", "css=red", "fwcssid=green").raw, plain);
  EXPECT_NE(plain.find("src=\"/folder.htm\""), std::string::npos);
  EXPECT_NE(plain.find("src=\"/music.htm\""), std::string::npos);
}

// The last argument alone differs between the first two calls, and it decides between Keep-Alive
// and close.
TEST_F(GalleryPageTest, PagesStateTheConnection) {
  EXPECT_EQ(Get("/empty.htm", "/", "", PathKind::kOther, false, true).response.Header("connection"), "Keep-Alive");
  EXPECT_EQ(Get("/empty.htm", "/", "", PathKind::kOther, false, false).response.Header("connection"), "close");
  EXPECT_EQ(Get("/", "/", "", PathKind::kOther, false, false).response.Header("cache-control"), "no-cache");
}

TEST_F(GalleryPageTest, PostsOtherThanLocalTagsAreRefused) {
  struct PostCase {
    const char* query;
    bool remote;
    int status;
  };
  const PostCase cases[] = {
      {"action=tag", true, 403},  // the Forbidden page
      {"action=TAG", true, 403},
      {"action=ht", true, 501},
      {"action=ht", false, 501},
      {"/", false, 501},
  };
  // The letter case of the action does not matter, and the 403 belongs to remote tagging: a remote
  // "ht" gets the same 501 as a local one.
  for (const PostCase& c : cases) {
    Answer answer = Post(c.query, c.remote);
    EXPECT_EQ(answer.response.status, c.status) << c.query << " remote " << c.remote;
    if (c.status == 403) {
      EXPECT_NE(answer.response.body.find("HTTP Error 403 - Forbidden"), std::string::npos) << c.query;
    } else {
      EXPECT_EQ(answer.response.body, "501 Not Implemented") << c.query;
    }
  }
}

}  // namespace
}  // namespace velto::test

/*
 * Drives the gallery's music support through the fixture: a test puts a music list or settings
 * into the home folder, asks for the list, playlist or page, and compares the text that comes
 * back. The playlist is checked byte for byte with its headers, the music page by searching its
 * body. Table tests rewrite the same file for each case, so an answer has to follow the file as it
 * stands at that request.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "gallery/MusicList.h"
#include "tests/gallery/GalleryPageFixture.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

TEST_F(GalleryPageTest, MusicListIsTheWholeFileOrNothing) {
  EXPECT_EQ(ReadMusicList(m_home.Path()), "");
  m_home.WriteFile("music.txt", "/m/a.mp3\r\n/m/b.mp3");
  EXPECT_EQ(ReadMusicList(m_home.Path()), "/m/a.mp3\r\n/m/b.mp3");
}

TEST_F(GalleryPageTest, PlaylistListsEachEntryUnderBgmusic) {
  struct Case {
    const char* list;
    const char* playlist;
  };
  // An entry is trimmed, then cut after its last slash or backslash: " \t/music/song one.mp3  "
  // becomes "/bgmusic/song one.mp3". A name with no separator, such as "song.mp3", is left out.
  const Case cases[] = {
      {"", ""},
      {" \t/music/song one.mp3  \r\n", "/bgmusic/song one.mp3\r\n"},
      {"song.mp3\r\n/music/b.mp3\r\n", "/bgmusic/b.mp3\r\n"},
      {"\r\n   \r\n/m/a.wav\r\n", "/bgmusic/a.wav\r\n"},
      // A last line without CR LF is not an entry.
      {"/m/a.mp3\r\n/m/b.mp3", "/bgmusic/a.mp3\r\n"},
      {"/m/a.mp3\n/m/b.mp3\n", ""},
      {"C:\\Music\\x y.mp3\r\n/home/u/My Music/z.ogg\r\n", "/bgmusic/x y.mp3\r\n/bgmusic/z.ogg\r\n"},
      {"/a/b\\c.mp3\r\n", "/bgmusic/c.mp3\r\n"},
  };
  for (const Case& c : cases) {
    m_home.WriteFile("music.txt", c.list);
    Answer answer = Get("/mp3.m3u", "id=5");
    // A std::string gives the byte count for Content-Length: "/bgmusic/b.mp3" with its CR LF is
    // 16.
    std::string playlist = c.playlist;
    // Not a page: names holding markup must never run as script.
    EXPECT_EQ(answer.raw,
              "HTTP/1.1 200 Ok\r\nServer: fenwyr webserver 1.5\r\nContent-Length: " + std::to_string(playlist.size()) +
                  "\r\nConnection: Keep-Alive\r\nContent-Type: audio/x-mpegurl\r\n"
                  "X-Content-Type-Options: nosniff\r\n\r\n" +
                  playlist)
        << c.list;
  }
}

TEST_F(GalleryPageTest, PlaylistWithoutMusicListIsEmpty) {
  Answer answer = Get("/mp3.m3u", "/", "", PathKind::kOther, false, false);
  EXPECT_EQ(answer.response.Header("content-length"), "0");
  EXPECT_EQ(answer.response.Header("content-type"), "audio/x-mpegurl");
  EXPECT_EQ(answer.response.Header("connection"), "close");
  EXPECT_EQ(answer.response.body, "");
}

TEST_F(GalleryPageTest, MusicPageTakesShuffleAndRepeatFromTheSettings) {
  struct Case {
    int shuffle;  // -1: not in the file
    int repeat;
    const char* modes;
  };
  // Of the values tried, just 1 turns a mode on; 2 counts as off. Missing keys leave shuffle off
  // and loop on.
  const Case cases[] = {
      {-1, -1, "shuffle: false,\n    loop: true,"},
      {1, 0, "shuffle: true,\n    loop: false,"},
      {2, 2, "shuffle: false,\n    loop: false,"},
      {0, 1, "shuffle: false,\n    loop: true,"},
  };
  for (const Case& c : cases) {
    // Drops the previous case's keys, since a -1 skips the write and needs the key absent.
    m_home.WriteFile("velto.conf", "");
    if (c.shuffle >= 0) m_config.WriteInt("Options", "Shuffle", c.shuffle);
    if (c.repeat >= 0) m_config.WriteInt("Options", "Repeat", c.repeat);
    std::string body = Get("/music.htm").response.body;
    EXPECT_NE(body.find(c.modes), std::string::npos) << c.shuffle << " " << c.repeat;
    EXPECT_NE(body.find("autoStart: false"), std::string::npos);
  }
}

std::string PlaylistAddress(const std::string& page) {
  std::size_t at = page.find("/mp3.m3u?id=");
  return at == std::string::npos ? "" : page.substr(at, page.find('"', at) - at);
}

TEST_F(GalleryPageTest, EachMusicPageAsksForAFreshPlaylist) {
  std::string first = PlaylistAddress(Get("/music.htm").response.body);
  // The address counts the monotonic clock's milliseconds: the next page
  // comes in a later one.
  auto millisecond = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  };
  // Read after the first page was made, so that page's number cannot be later than this.
  const auto firstAsked = millisecond();
  ASSERT_TRUE(WaitUntil([&] { return millisecond() > firstAsked; }));
  std::string second = PlaylistAddress(Get("/music.htm").response.body);
  EXPECT_NE(first, "");
  EXPECT_NE(first, second);
  // The prefix up to "=" is 12 characters; starting there keeps the digits in "mp3" from counting.
  EXPECT_NE(first.find_first_of("0123456789-", 12), std::string::npos);
}

}  // namespace
}  // namespace velto::test

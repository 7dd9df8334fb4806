// What the server must not hand out: files beside the listed songs, files
// inside dot-folders, and a playlist that a browser would render as a page.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

// Builds a small home on disk with songs, a private text beside them, dot-folders and an album,
// then checks how a running server answers requests for them. SetUp writes the tree and the song
// list music.txt, names the album and starts the server last, so the tests only send requests.
// They vary the WebShare setting, changed while the server runs, and the address a request comes
// from.
class ExposureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    music = gallery.Home().MakeDir("music");
    gallery.Home().WriteFile("music/song.mp3", "ID3 song");
    gallery.Home().WriteFile("music/notes.txt", "private notes");
    gallery.Home().WriteFile("music/<img src=x onerror=alert(1)>.mp3", "ID3 markup");
    // Songs are listed by full disk path, one per CRLF-ended line; notes.txt shares their folder
    // but is left out of the list.
    gallery.Home().WriteFile("music.txt", music + "/song.mp3\r\n" + music + "/<img src=x onerror=alert(1)>.mp3\r\n");
    std::string trip = gallery.Home().MakeDir("albums/trip");
    gallery.Home().WriteFile("albums/trip/a.jpg", "photo");
    gallery.Home().WriteFile("albums/trip/.git/config", "[core] secret");
    gallery.Home().WriteFile("albums/trip/.hidden/deep/b.jpg", "hidden photo");
    gallery.Home().WriteFile("templates/.well/x.css", "hidden style");
    gallery.SetAlbums({{"trip", trip}});
    ASSERT_TRUE(gallery.Start());
  }

  // Gives 0 when no answer came back, a value no check here accepts, so a dropped connection
  // cannot pass for a refusal.
  int Status(const std::string& target, const char* from = "127.0.0.1") {
    auto r = gallery.Exchange("GET " + target + " HTTP/1.1\r\n\r\n", from);
    return r ? r->status : 0;
  }

  GalleryServer gallery;
  std::string music;
};

TEST_F(ExposureTest, OnlyListedMusicFilesAreServed) {
  for (int share : {0, 1}) {
    gallery.SetWebShare(share);
    SCOPED_TRACE("WebShare " + std::to_string(share));
    EXPECT_EQ(Status("/bgmusic/song.mp3"), 200);
    EXPECT_EQ(Status("/bgmusic/notes.txt"), 404) << "beside a listed song, not listed itself";
    // The listed name has to match whole: neither extra letters nor a folder in front of song.mp3
    // may reach it.
    EXPECT_EQ(Status("/bgmusic/xsong.mp3"), 404);
    EXPECT_EQ(Status("/bgmusic/sub/song.mp3"), 404);
    EXPECT_EQ(Status("/bgmusic/../velto.conf"), 404);
  }
  gallery.SetWebShare(1);
  EXPECT_EQ(Status("/bgmusic/song.mp3", GalleryServer::kRemoteAddress), 200);
  EXPECT_EQ(Status("/bgmusic/notes.txt", GalleryServer::kRemoteAddress), 404);
}

TEST_F(ExposureTest, NothingInsideADotFolderIsServed) {
  gallery.SetWebShare(1);
  // %2E is an encoded dot, so the last target names .git again and must be refused just like the
  // plain spelling.
  for (const char* target : {"/trip/.git/config", "/trip/.git", "/trip/.hidden/deep/b.jpg", "/.well/x.css",
                             "/trip/%2Egit/config"}) {
    for (const char* from : {"127.0.0.1", GalleryServer::kRemoteAddress}) {
      int status = Status(target, from);
      EXPECT_TRUE(status == 403 || status == 404) << target << " from " << from << ": " << status;
    }
  }
  EXPECT_EQ(Status("/trip/a.jpg"), 200);
  EXPECT_EQ(Status("/trip/./a.jpg"), 200);  // "." is a step of no folder
}

TEST_F(ExposureTest, PlaylistIsNoPage) {
  auto playlist = gallery.Exchange("GET /mp3.m3u?id=3 HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->status, 200);
  EXPECT_EQ(playlist->Header("content-type"), "audio/x-mpegurl");
  EXPECT_EQ(playlist->Header("x-content-type-options"), "nosniff");
  // The names stay as the player needs them; the type keeps them inert.
  EXPECT_EQ(playlist->body, "/bgmusic/song.mp3\r\n/bgmusic/<img src=x onerror=alert(1)>.mp3\r\n");
}

}  // namespace
}  // namespace velto::test

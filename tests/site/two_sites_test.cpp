// Two servers with two homes in one process: each answers from its own web
// root, albums, thumbnails, music list, settings and catalogue, whichever
// was made last.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gallery/Site.h"
#include "http/ErrorPage.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/TestServer.h"

namespace velto::test {
namespace {

struct Home {
  GalleryServer gallery;
  std::string name;

  explicit Home(const std::string& homeName) : name(homeName) {
    gallery.Home().WriteFile("templates/style.css", "body{} /* " + name + " */");
    gallery.Home().WriteFile("thumbnail/00001x.jpg", "thumbnail of " + name);
    gallery.Home().WriteFile("albums/trip/notes.txt", "notes of " + name);
    std::string music = gallery.Home().MakeDir("music");
    gallery.Home().WriteFile("music/" + name + ".mp3", "song of " + name);
    gallery.Home().WriteFile("music.txt", music + "/" + name + ".mp3\r\n");
    gallery.SetAlbums({{"trip", gallery.Home().Path("albums/trip")}});
    MakeEmptyCatalogue(gallery.Home().Path("velto.mdb"));
  }

  HttpResponse Get(const std::string& target, const std::string& from = "127.0.0.1") {
    std::string own = "Host: 127.0.0.1:" + std::to_string(gallery.Port()) + "\r\nSec-Fetch-Site: same-origin\r\n";
    return gallery.Exchange("GET " + target + " HTTP/1.1\r\n" + own + "\r\n", from).value_or(HttpResponse{});
  }
};

TEST(TwoSites, EachServerAnswersFromItsOwnHome) {
  Home first("first");
  Home second("second");
  // Only the first has an icon for text files; only the second is shared.
  first.gallery.Home().WriteFile("templates/icons/txt.gif", "GIF89a");
  second.gallery.SetWebShare(1);
  ASSERT_TRUE(first.gallery.Start());
  ASSERT_TRUE(second.gallery.Start());

  for (Home* home : {&first, &second, &first}) {
    SCOPED_TRACE(home->name);
    EXPECT_EQ(home->Get("/style.css").body, "body{} /* " + home->name + " */");
    EXPECT_EQ(home->Get("/thumbnail/00001x.jpg").body, "thumbnail of " + home->name);
    EXPECT_EQ(home->Get("/trip/notes.txt").body, "notes of " + home->name);
    EXPECT_EQ(home->Get("/bgmusic/" + home->name + ".mp3").body, "song of " + home->name);
    EXPECT_EQ(home->Get("/mp3.m3u").body, "/bgmusic/" + home->name + ".mp3\r\n");
    Home& other = home == &first ? second : first;
    EXPECT_EQ(home->Get("/bgmusic/" + other.name + ".mp3").status, 404) << "the other home's song";
  }

  EXPECT_NE(first.Get("/trip?action=lt").body.find("src=\"/icons/txt.gif\""), std::string::npos);
  EXPECT_NE(second.Get("/trip?action=lt").body.find("src=\"/icons/not.gif\""), std::string::npos);

  EXPECT_EQ(first.Get("/style.css", GalleryServer::kRemoteAddress).status, 403) << "not shared";
  EXPECT_EQ(second.Get("/style.css", GalleryServer::kRemoteAddress).status, 200) << "shared";
}

TEST(TwoSites, ATagIsStoredInItsOwnHomesCatalogue) {
  Home first("first");
  Home second("second");
  ASSERT_TRUE(first.gallery.Start());
  ASSERT_TRUE(second.gallery.Start());
  std::string own = "Host: 127.0.0.1:" + std::to_string(first.gallery.Port()) + "\r\nSec-Fetch-Site: same-origin\r\n";
  auto saved = first.gallery.Exchange("POST /trip/notes.txt?action=tag HTTP/1.1\r\n" + own +
                                      "Content-Length: 9\r\n\r\ntag=first");
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->body.find("completed!"), std::string::npos) << saved->body;
  EXPECT_EQ(Sql(first.gallery.Home().Path("velto.mdb"), "SELECT f_tag FROM t_tag").size(), 1u);
  EXPECT_TRUE(Sql(second.gallery.Home().Path("velto.mdb"), "SELECT f_tag FROM t_tag").empty());
  EXPECT_NE(second.Get("/trip/notes.txt?action=tag").body.find("value=\"\""), std::string::npos);
}

// Each server keeps the descriptors its own answers opened, and ages and
// empties only those: the other's stay as they are.
TEST(TwoSites, EachSiteKeepsItsOwnOpenFiles) {
  Home first("first");
  Home second("second");
  ASSERT_TRUE(first.gallery.Start());
  ASSERT_TRUE(second.gallery.Start());
  ASSERT_EQ(first.Get("/style.css").status, 200);
  EXPECT_EQ(first.gallery.Site().openFiles->Count(), 1u);
  EXPECT_EQ(second.gallery.Site().openFiles->Count(), 0u);
  ASSERT_EQ(second.Get("/thumbnail/00001x.jpg").status, 200);
  ASSERT_EQ(second.Get("/trip/notes.txt").status, 200);
  EXPECT_EQ(second.gallery.Site().openFiles->Count(), 2u);
  second.gallery.Site().openFiles->Clear();
  EXPECT_EQ(first.gallery.Site().openFiles->Count(), 1u);
}

// The error page is the handler's: a gallery's refusal shows the gallery's
// page and a plain engine's the plain one, whichever server was made last.
TEST(TwoSites, EachServerAnswersErrorsWithItsOwnPage) {
  const std::string unreadable = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nNo colon here\r\n\r\n";
  for (bool galleryFirst : {true, false}) {
    SCOPED_TRACE(galleryFirst ? "gallery made first" : "plain made first");
    std::unique_ptr<Home> home;
    if (galleryFirst) home = std::make_unique<Home>("gallery");
    EchoHandler echo;
    TestServer plain(echo);
    if (!galleryFirst) home = std::make_unique<Home>("gallery");
    ASSERT_TRUE(home->gallery.Start());
    ASSERT_TRUE(plain.Start());

    auto galleryAnswer = home->gallery.Exchange(unreadable);
    auto plainAnswer = Exchange(plain.Port(), unreadable);
    ASSERT_TRUE(galleryAnswer);
    ASSERT_TRUE(plainAnswer);
    EXPECT_EQ(galleryAnswer->status, 400);
    EXPECT_EQ(plainAnswer->status, 400);
    EXPECT_NE(galleryAnswer->body.find("The page cannot be displayed"), std::string::npos) << galleryAnswer->body;
    EXPECT_EQ(plainAnswer->body, PlainErrorPage("HTTP Error 400 - Bad Request"));
  }
}

}  // namespace
}  // namespace velto::test

// Two servers with two homes in one process: each answers from its own web
// root, albums, thumbnails, music list, settings and catalogue, whichever
// was made last, keeps its own open files, error page, dates taken and
// memory of the photos that gave no thumbnail, writes its own log and stops
// only its own helpers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gallery/Site.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/media/PhotoFile.h"
#include "gallery/media/RawPreview.h"
#include "gallery/view/TakenDates.h"
#include "http/ErrorPage.h"
#include "platform/ChildProcess.h"
#include "server/WebServer.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestRaws.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

struct Home {
  GalleryServer gallery;
  std::string name;

  explicit Home(const std::string& homeName) : name(homeName) {
    gallery.Home().MakeDir("Log");
    gallery.Home().WriteFile("templates/style.css", "body{} /* " + name + " */");
    gallery.Home().WriteFile("thumbnail/00001x.jpg", "thumbnail of " + name);
    gallery.Home().WriteFile("albums/trip/notes.txt", "notes of " + name);
    std::string music = gallery.Home().MakeDir("music");
    gallery.Home().WriteFile("music/" + name + ".mp3", "song of " + name);
    gallery.Home().WriteFile("music.txt", music + "/" + name + ".mp3\r\n");
    gallery.SetAlbums({{"trip", gallery.Home().Path("albums/trip")}});
    MakeEmptyCatalogue(gallery.Home().Path("velto.mdb"));
  }

  // The site reads raw photos with a helper that runs until it is killed;
  // a raw photo's details wait for it.
  void StallRawHelper() {
    const std::string program = gallery.Home().WriteFile("helpers/velto-raw", "#!/bin/sh\nexec sleep 60\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    stall = std::make_unique<CRawHelper>(program);
    gallery.Site().raw = stall.get();
    gallery.Home().WriteFile("albums/trip/camera.dng", "II* raw bytes of " + name);
  }
  CChildGroup& Helpers() { return gallery.Site().decode->RequestChildren(); }

  std::string Own() const {
    return "Host: 127.0.0.1:" + std::to_string(gallery.Port()) + "\r\nSec-Fetch-Site: same-origin\r\n";
  }

  std::unique_ptr<CRawHelper> stall;

  // Every line of the home's server log so far.
  std::string LogText() {
    gallery.Server().Log().Flush();
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(gallery.Home().Path("Log")))
      text += gallery.Home().ReadFile(entry.path().string());
    return text;
  }

  HttpResponse Get(const std::string& target, const std::string& from = "127.0.0.1") {
    return gallery.Exchange("GET " + target + " HTTP/1.1\r\n" + Own() + "\r\n", from).value_or(HttpResponse{});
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

  // The first home is asked again after the second, to catch state that the second's answers left
  // behind.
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

  // Both albums list the same text file, but the second home has no txt.gif, so its page must fall
  // back to not.gif.
  EXPECT_NE(first.Get("/trip?action=lt").body.find("src=\"/icons/txt.gif\""), std::string::npos);
  EXPECT_NE(second.Get("/trip?action=lt").body.find("src=\"/icons/not.gif\""), std::string::npos);

  EXPECT_EQ(first.Get("/style.css", GalleryServer::kRemoteAddress).status, 403) << "not shared";
  EXPECT_EQ(second.Get("/style.css", GalleryServer::kRemoteAddress).status, 200) << "shared";
}

// Each site's registry of file types is its own home's file, read at its
// first static file, whichever site answers first.
TEST(TwoSites, EachSiteNamesTypesByItsOwnRegistry) {
  Home first("first");
  Home second("second");
  for (Home* home : {&first, &second}) {
    home->gallery.Home().WriteFile("mime.types", "text/x-" + home->name + " cst\n");
    home->gallery.Home().WriteFile("templates/file.cst", "cst");
  }
  ASSERT_TRUE(first.gallery.Start());
  ASSERT_TRUE(second.gallery.Start());
  for (Home* home : {&second, &first, &second}) {
    EXPECT_EQ(home->Get("/file.cst").Header("content-type"), "text/x-" + home->name) << home->name;
    EXPECT_EQ(home->Get("/style.css").Header("content-type"), "text/css") << home->name << ": the table";
  }
}

TEST(TwoSites, ATagIsStoredInItsOwnHomesCatalogue) {
  Home first("first");
  Home second("second");
  ASSERT_TRUE(first.gallery.Start());
  ASSERT_TRUE(second.gallery.Start());
  std::string own = "Host: 127.0.0.1:" + std::to_string(first.gallery.Port()) + "\r\nSec-Fetch-Site: same-origin\r\n";
  // The length counts "tag=first": four bytes for "tag=" and five for the value.
  auto saved = first.gallery.Exchange("POST /trip/notes.txt?action=tag HTTP/1.1\r\n" + own +
                                      "Content-Length: 9\r\n\r\ntag=first");
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->body.find("completed!"), std::string::npos) << saved->body;
  EXPECT_EQ(Sql(first.gallery.Home().Path("velto.mdb"), "SELECT f_tag FROM t_tag").size(), 1u);
  EXPECT_TRUE(Sql(second.gallery.Home().Path("velto.mdb"), "SELECT f_tag FROM t_tag").empty());
  // Both homes have a file at this web path, so a tag leaking from the first catalogue would fill
  // the field.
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

TEST(TwoSites, EachServerLogsIntoItsOwnHome) {
  Home first("first");
  Home second("second");
  ASSERT_TRUE(first.gallery.Start());
  ASSERT_TRUE(second.gallery.Start());
  for (Home* home : {&first, &second}) {
    Home& other = home == &first ? second : first;
    const std::string log = home->LogText();
    SCOPED_TRACE(home->name + "\n" + log);
    EXPECT_NE(log.find("'Listening' on port " + std::to_string(home->gallery.Port()) + ","), std::string::npos);
    EXPECT_EQ(log.find("'Listening' on port " + std::to_string(other.gallery.Port()) + ","), std::string::npos);
  }
}

// Both sites list one folder, so a photo has the same path and stamp in
// each; the first's raw helper fails on it, the second's reads it. The
// first remembers the failure, and the second still makes its thumbnail.
TEST(TwoSites, APhotoThatFailsForOneSiteIsStillMadeByTheOther) {
  ASSERT_TRUE(StartImageLibrary());
  TempDir shared;
  const std::string failing = shared.WriteFile("helpers/velto-raw", "#!/bin/sh\nexit 3\n");
  ASSERT_EQ(::chmod(failing.c_str(), 0755), 0);
  const CRawHelper broken(failing);
  TestImage preview(320, 240, {200, 40, 40});
  ASSERT_TRUE(preview.Save(shared.Path("preview.jpg")));
  const std::string photo =
      shared.WriteFile("album/camera.dng", DngBytes(64, 48, shared.ReadFile("preview.jpg"), 320, 240));
  Home first("first");
  Home second("second");
  first.gallery.Site().raw = &broken;
  for (Home* home : {&first, &second}) home->gallery.SetAlbums({{"trip", shared.Path("album")}});
  ASSERT_TRUE(first.gallery.Start());
  ASSERT_TRUE(second.gallery.Start());
  CPhotoFile file;
  ASSERT_EQ(file.Open(photo), PhotoRead::Read);

  const HttpResponse failed = first.Get("/trip/?action=lt");
  ASSERT_EQ(failed.status, 200);
  EXPECT_EQ(Occurrences(failed.body, "/thumbnail/"), 0u) << failed.body;
  EXPECT_TRUE(first.gallery.Site().decode->Failures().Failed(photo, file.Stamp()));

  const HttpResponse made = second.Get("/trip/?action=lt");
  ASSERT_EQ(made.status, 200);
  EXPECT_EQ(Occurrences(made.body, "/thumbnail/"), 1u) << made.body;
  EXPECT_FALSE(second.gallery.Site().decode->Failures().Failed(photo, file.Stamp()));
  EXPECT_EQ(second.gallery.Site().decode->Failures().Size(), 0u);
}

// One folder sorted by date taken on both sites: each reads the photos'
// dates into its own memory, and a second look at one site reads nothing.
TEST(TwoSites, EachSiteRemembersItsOwnDatesTaken) {
  ASSERT_TRUE(StartImageLibrary());
  TempDir shared;
  for (const char* name : {"a.jpg", "b.jpg"}) ASSERT_TRUE(TestImage(64, 48, {20, 90, 200}).Save(shared.Path(name)));
  Home first("first");
  Home second("second");
  for (Home* home : {&first, &second}) home->gallery.SetAlbums({{"trip", shared.Path()}});
  ASSERT_TRUE(first.gallery.Start());
  ASSERT_TRUE(second.gallery.Start());
  const CTakenDates& firstDates = *first.gallery.Site().takenDates;
  const CTakenDates& secondDates = *second.gallery.Site().takenDates;

  ASSERT_EQ(first.Get("/view/trip/?sort=-5").status, 200);
  EXPECT_EQ(firstDates.FilesRead(), 2u);
  EXPECT_EQ(secondDates.FilesRead(), 0u);
  ASSERT_EQ(second.Get("/view/trip/?sort=-5").status, 200);
  EXPECT_EQ(secondDates.FilesRead(), 2u) << "read again: the first site's dates are its own";
  ASSERT_EQ(first.Get("/view/trip/?sort=-5").status, 200);
  EXPECT_EQ(firstDates.FilesRead(), 2u) << "remembered";
}

TEST(TwoSites, StoppingOneSitesHelpersLeavesTheOthersRunning) {
  Home first("first");
  Home second("second");
  first.StallRawHelper();
  second.StallRawHelper();
  ASSERT_TRUE(first.gallery.Start());
  ASSERT_TRUE(second.gallery.Start());
  std::vector<std::unique_ptr<RawClient>> clients;
  for (Home* home : {&first, &second}) {
    RawClient& client = *clients.emplace_back(std::make_unique<RawClient>());
    ASSERT_TRUE(client.Connect(home->gallery.Port()));
    ASSERT_TRUE(client.Send("GET /view/trip/camera.dng?get=details HTTP/1.1\r\n" + home->Own() + "\r\n"));
  }
  ASSERT_TRUE(WaitUntil([&] { return first.Helpers().Running() == 1 && second.Helpers().Running() == 1; }));

  first.Helpers().Cancel();
  std::optional<HttpResponse> details = clients[0]->ReadResponse();
  ASSERT_TRUE(details);
  EXPECT_EQ(details->status, 200);
  EXPECT_EQ(details->body.find("data-key=pixels"), std::string::npos) << details->body;
  EXPECT_EQ(first.Helpers().Running(), 0u);
  EXPECT_EQ(second.Helpers().Running(), 1u) << "the other site's helper was killed too";

  second.Helpers().Cancel();
  ASSERT_TRUE(clients[1]->ReadResponse());
  EXPECT_EQ(second.Helpers().Running(), 0u);
}

}  // namespace
}  // namespace velto::test

// The home's own files (catalogue and journals, lock, settings, music list,
// guests' sessions, log) are nobody's to fetch, by any address or link that
// reaches them, and the thumbnail folder and its sub-folders are not
// listed; the thumbnails, album photos and web-root pictures around them
// still answer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/GalleryServer.h"
#include "tests/support/RunCommand.h"

namespace velto::test {
namespace {

// What each own file holds: a fetch that returns it shows this text.
std::string Marker(const std::string& name) { return "OWN-CONTENT-OF " + name; }

class HomeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TempDir& home = m_gallery.Home();
    m_gallery.SetWebShare(1);  // velto.conf exists from here on; it is one of the files
    for (const char* name :
         {"velto.mdb", "velto.mdb-wal", "velto.mdb-shm", "velto.mdb-journal", "velto.lock", "music.txt", "guests.dat",
          "velto.conf.tmp.77.0", "music.txt.Ab12Cd.part", "Log/2024-05-01.log"})
      home.WriteFile(name, Marker(name));
    // The empty catalogue the web root ships, which the first run copies.
    home.WriteFile("templates/velto.mdb", Marker("templates/velto.mdb"));
    home.WriteFile("templates/images/logo.gif", "GIF89a logo");
    home.WriteFile("thumbnail/00001t.jpg", "a thumbnail");
    home.WriteFile("thumbnail/3f/3f00t_w240.jpg", "a sized thumbnail");
    home.WriteFile("albums/trip/a.jpg", "photo a");
    // A user's own file that only shares a name with one of the home's.
    home.WriteFile("albums/trip/music.txt", "the trip's playlist");
    std::string trip = home.Path("albums/trip");
    // Links in an album folder: to the home, to its files, to its log.
    Link(home.Path(), trip + "/home");
    Link(home.Path("velto.mdb"), trip + "/catalogue.jpg");
    Link(home.Path("velto.conf"), trip + "/settings.jpg");
    Link(home.Path("Log"), trip + "/logs");
    // A second name of the same file, which no link resolution can see.
    EXPECT_EQ(link(home.Path("music.txt").c_str(), (trip + "/list.jpg").c_str()), 0);
    // An album on the home itself, as when the home sits in an album's tree.
    m_gallery.SetAlbums({{"trip", trip}, {"all", home.Path()}});
    ASSERT_TRUE(m_gallery.Start());
  }

  static void Link(const std::string& target, const std::string& name) {
    EXPECT_EQ(symlink(target.c_str(), name.c_str()), 0) << name;
  }

  HttpResponse Ask(const std::string& method, const std::string& target, const char* from) {
    return m_gallery.Exchange(method + " " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n", from, method == "HEAD")
        .value_or(HttpResponse{});
  }

  // Whether any of the home's own files shows in the bytes.
  static bool ShowsOwnContent(const std::string& bytes) { return bytes.find("OWN-CONTENT-OF") != std::string::npos; }

  // The names in a ZIP the address answers.
  std::vector<std::string> ZipNames(const std::string& target) {
    HttpResponse r = Ask("GET", target, "127.0.0.1");
    EXPECT_EQ(r.status, 200) << target;
    EXPECT_FALSE(ShowsOwnContent(r.body)) << target;
    std::string archive = m_gallery.Home().WriteFile("got" + std::to_string(++m_nArchives) + ".zip", r.body);
    int status = 0;
    std::string listing = RunCommand("unzip -Z1 '" + archive + "'", status);
    EXPECT_EQ(status, 0) << listing;
    std::vector<std::string> names;
    for (std::size_t start = 0; start < listing.size();) {
      std::size_t end = listing.find('\n', start);
      if (end == std::string::npos) end = listing.size();
      if (end > start) names.push_back(listing.substr(start, end - start));
      start = end + 1;
    }
    return names;
  }

  GalleryServer m_gallery;
  int m_nArchives = 0;
};

TEST_F(HomeFilesTest, NoAddressReachesTheHomesOwnFiles) {
  const std::vector<std::string> own = {
      "velto.mdb",  "velto.mdb-wal",       "velto.mdb-shm", "velto.mdb-journal",     "velto.lock",
      "velto.conf", "velto.conf.tmp.77.0", "music.txt",     "music.txt.Ab12Cd.part", "guests.dat"};
  std::vector<std::string> targets;
  for (const std::string& name : own) {
    targets.push_back("/" + name);                     // the web root
    targets.push_back("/all/" + name);                 // an album on the home
    targets.push_back("/trip/home/" + name);           // a link to the home in an album
    targets.push_back("/view/all/" + name);            // the phone gallery's original
    targets.push_back("/all/" + name + "?action=dv");  // the file's pages
    targets.push_back("/all/" + name + "?action=down");
  }
  for (const char* target :
       {// The shipped empty catalogue of the web root.
        "/velto.mdb", "/all/templates/velto.mdb", "/trip/home/templates/velto.mdb",
        // Other spellings of the same path.
        "/all/velto%2Emdb", "/all//velto.mdb", "/all/./velto.mdb", "/all/Log/../velto.mdb",
        "/all/templates/../velto.conf", "/trip/home/./guests.dat",
        // Links in the album to a file, its second name, and the log folder.
        "/trip/catalogue.jpg", "/trip/settings.jpg", "/trip/list.jpg", "/view/trip/catalogue.jpg",
        "/view/trip/catalogue.jpg?get=details", "/trip/catalogue.jpg?action=ht", "/trip/logs/2024-05-01.log",
        "/trip/logs", "/trip/logs?action=lt", "/trip/logs?action=zip", "/view/trip/logs", "/all/Log/2024-05-01.log",
        "/all/Log", "/all/Log?action=lt", "/trip/home/Log",
        // The thumbnail folder's listing, by its own address and through the albums.
        "/thumbnail", "/thumbnail/", "/thumbnail/.", "/all/thumbnail", "/all/thumbnail?action=lt",
        "/all/thumbnail?action=zip", "/view/all/thumbnail", "/trip/home/thumbnail",
        // And its sub-folders' of sized thumbnails.
        "/thumbnail/3f", "/thumbnail/3f/", "/thumbnail/3f/.", "/thumbnail/00001t.jpg/../3f", "/all/thumbnail/3f",
        "/all/thumbnail/3f?action=lt", "/all/thumbnail/3f?action=zip", "/view/all/thumbnail/3f",
        "/trip/home/thumbnail/3f/"})
    targets.push_back(target);

  for (const char* from : {"127.0.0.1", GalleryServer::kRemoteAddress}) {
    for (const std::string& target : targets) {
      for (const char* method : {"GET", "HEAD"}) {
        SCOPED_TRACE(std::string(method) + " " + target + " from " + from);
        HttpResponse r = Ask(method, target, from);
        EXPECT_EQ(r.status, 404) << r.raw.substr(0, 300);
        EXPECT_FALSE(ShowsOwnContent(r.raw));
      }
    }
  }
}

TEST_F(HomeFilesTest, ThumbnailsPhotosAndPicturesStillAnswer) {
  struct Case {
    const char* target;
    const char* body;  // empty: a page, whose bytes are not looked at
  } cases[] = {
      {"/thumbnail/00001t.jpg", "a thumbnail"},
      {"/thumbnail/3f/3f00t_w240.jpg", "a sized thumbnail"},
      {"/trip/a.jpg", "photo a"},
      {"/trip/home/albums/trip/a.jpg", "photo a"},
      {"/images/logo.gif", "GIF89a logo"},
      {"/all/templates/images/logo.gif", "GIF89a logo"},
      // Named like the music list, but the trip's own.
      {"/trip/music.txt", "the trip's playlist"},
      // The home's own folder, as a folder, is an album folder like another.
      {"/all", ""},
      {"/trip/home?action=lt", ""},
  };
  for (const char* from : {"127.0.0.1", GalleryServer::kRemoteAddress}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.target) + " from " + from);
      HttpResponse r = Ask("GET", c.target, from);
      EXPECT_EQ(r.status, 200);
      if (*c.body) {
        EXPECT_EQ(r.body, c.body);
      }
      EXPECT_FALSE(ShowsOwnContent(r.raw));
    }
  }
}

TEST_F(HomeFilesTest, ZipsLeaveTheHomesOwnFilesOut) {
  // The album's ZIP takes its photos, not the links that are photos by name.
  EXPECT_EQ(ZipNames("/trip?action=zip"), std::vector<std::string>({"a.jpg"}));
  // The whole home with its sub-folders: the thumbnail folder is no listing
  // here either, and the log and the links back into the home add nothing.
  std::vector<std::string> names = ZipNames("/all?action=zip&all=1");
  EXPECT_EQ(names, std::vector<std::string>({"albums/trip/a.jpg", "templates/images/logo.gif"}));
}

}  // namespace
}  // namespace velto::test

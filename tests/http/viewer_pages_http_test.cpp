// The photo and file viewers, the lost file page, the listing loader, tags,
// downloads and deletions as a browser meets them: through the real server
// and dispatcher, on real files and a real catalogue file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gallery/HtmlEscape.h"
#include "gallery/finding/NameChecksum.h"
#include "gallery/finding/TagKey.h"
#include "platform/FileInfo.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

constexpr const char* kForbidden = "HTTP Error 403 - Forbidden";

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class ViewerPagesOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    m_album = m_gallery.Home().MakeDir("albums/trip");
    m_gallery.SetAlbums({{"trip", m_album}});
    MakeEmptyCatalogue(m_gallery.Home().Path("velto.mdb"));
    ASSERT_TRUE(m_gallery.Start());
  }

  // The gallery's own pages send Host with the port they were loaded from.
  std::string OwnHost() const { return "Host: 127.0.0.1:" + std::to_string(m_gallery.Port()) + "\r\n"; }
  // And proof that they are the gallery's: here the listing frame as Referer.
  std::string OwnPage() const {
    return "Referer: http://127.0.0.1:" + std::to_string(m_gallery.Port()) + "/trip?action=lt\r\n";
  }

  HttpResponse Send(const std::string& request, const std::string& from = "127.0.0.1") {
    std::optional<HttpResponse> response = m_gallery.Exchange(request, from);
    EXPECT_TRUE(response) << request;
    return response.value_or(HttpResponse{});
  }

  // target is sent as it stands: names in it are already percent-encoded.
  // Without headers the request is the gallery's own page's (OwnPage).
  HttpResponse Get(const std::string& target, std::optional<std::string> headers = std::nullopt,
                   const std::string& from = "127.0.0.1") {
    return Send("GET " + target + " HTTP/1.1\r\n" + OwnHost() + headers.value_or(OwnPage()) + "\r\n", from);
  }

  // A tag typed into the tag frame, posted to the frame's own address.
  HttpResponse PostTag(const std::string& target, const std::string& formBody,
                       std::optional<std::string> headers = std::nullopt, const std::string& from = "127.0.0.1") {
    return Send("POST " + target + " HTTP/1.1\r\n" + OwnHost() + headers.value_or(OwnPage()) +
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(formBody.size()) + "\r\n\r\n" + formBody,
                from);
  }

  std::string AlbumFile(const std::string& name, const std::string& content = "photo bytes") {
    return m_gallery.Home().WriteFile("albums/trip/" + name, content);
  }

  std::vector<std::string> Tags() {
    return Sql(m_gallery.Home().Path("velto.mdb"), "SELECT f_name, f_create, f_modify, f_tag FROM t_tag");
  }

  GalleryServer m_gallery;
  std::string m_album;
};

TEST_F(ViewerPagesOverHttp, PhotoViewerShowsThePhotoWithItsTagFrame) {
  AlbumFile("beach.jpg");
  for (const char* action : {"ht", "HT"}) {
    HttpResponse page = Get(std::string("/trip/beach.jpg?action=") + action);
    EXPECT_EQ(page.statusLine, "HTTP/1.1 200 Ok");
    EXPECT_TRUE(Has(page.body, "<TITLE>Tag</TITLE>"));
    EXPECT_TRUE(Has(page.body, "var a_uri = \"/trip/beach.jpg\";"));
    EXPECT_TRUE(Has(page.body, "src=\"/trip/beach.jpg?action=tag&amp;err=0\"")) << page.body;
  }
}

TEST_F(ViewerPagesOverHttp, FileViewerRemembersTheCellAndOffersTheDownload) {
  AlbumFile("notes.txt", "text");
  m_gallery.Home().MakeDir("albums/trip/day1");

  HttpResponse withCell = Get("/trip/notes.txt?action=dv&amp;aimg=dv_3");
  EXPECT_TRUE(Has(withCell.body, "<TITLE>Empty</TITLE>"));
  EXPECT_TRUE(Has(withCell.body, "parent.a_img = \"dv_3\";\r\n"));
  EXPECT_TRUE(Has(withCell.body, "var f_name = \"/trip/notes.txt\";"));
  EXPECT_TRUE(Has(withCell.body, "src=\"/trip/notes.txt?action=down\""));

  EXPECT_FALSE(Has(Get("/trip/notes.txt?action=dv").body, "parent.a_img ="));
  // A missing file and a folder both give code 2 to the lost file page.
  EXPECT_TRUE(Has(Get("/trip/gone.txt?action=dv").body, "src=\"/lostfile.htm?desc=2\""));
  EXPECT_TRUE(Has(Get("/trip/day1?action=dv").body, "src=\"/lostfile.htm?desc=2\""));
  // The cell id is outside text in a script string.
  EXPECT_TRUE(Has(Get("/trip/notes.txt?action=dv&aimg=%22%3C/script%3E").body, "parent.a_img = \"%22%3C/script%3E\";"));
  EXPECT_TRUE(
      Has(Get("/trip/notes.txt?action=dv&aimg=\"</script>").body, "parent.a_img = \"\\x22\\x3c/script\\x3e\";"));
}

TEST_F(ViewerPagesOverHttp, LostFilePageTurnsTheCodeIntoItsMessage) {
  struct Case {
    const char* target;
    int isOk;
    const char* message;
  } cases[] = {
      {"/lostfile.htm?desc=1", 1, "The operation completed successfully."},
      {"/LOSTFILE.HTM?desc=5", 0, "Access is denied."},
      {"/lostfile.htm?desc=2", 0, "The system cannot find the file specified."},
      {"/lostfile.htm", 0, "The operation completed successfully."},  // the message of code 0
      {"/lostfile.htm?desc=abc", 0, "The operation completed successfully."},
      {"/lostfile.htm?desc=500", 0, ">1f4<"},  // no message: the code in hexadecimal
  };
  for (const Case& c : cases) {
    HttpResponse page = Get(c.target);
    EXPECT_TRUE(Has(page.body, "<TITLE>Lost File</TITLE>")) << c.target;
    EXPECT_TRUE(Has(page.body, "var isOk = " + std::to_string(c.isOk) + ";")) << c.target;
    EXPECT_TRUE(Has(page.body, c.message)) << c.target;
  }
}

TEST_F(ViewerPagesOverHttp, LoaderOffersTheOtherPageSizeAndKeepsTheQuery) {
  m_gallery.Home().MakeDir("albums/trip/day1");
  HttpResponse all = Get("/trip/day1?action=load&sort=-2&page=3", "Cookie: pagetype=all; fwcssid=green\r\n");
  EXPECT_TRUE(Has(all.body, "<TITLE>Loading</TITLE>"));
  EXPECT_TRUE(Has(all.body, "href=\"/ts_green.css\""));
  EXPECT_TRUE(Has(all.body, "<IMG class=img alt=\"12 per page\" src=\"/images/list_1.gif\">"));
  EXPECT_TRUE(Has(all.body, "<A class=lbl2 href=\"/trip/day1?action=lt&amp;sort=-2&amp;page=3\">Loading.....</A>"));
  EXPECT_TRUE(Has(all.body, "var loc_list = \"/trip/day1?action=lt\\x26sort=-2\\x26page=3\";"));
  EXPECT_TRUE(Has(all.body, "label.innerHTML = \"trip/day1\";"));

  HttpResponse page = Get("/trip/day1?action=load", "Cookie: pagetype=page\r\n");
  EXPECT_TRUE(Has(page.body, "<IMG class=img alt=\"100 per page\" src=\"/images/list_2.gif\">"));
  EXPECT_TRUE(Has(page.body, "href=\"/ts_blue.css\""));
  EXPECT_TRUE(Has(Get("/trip/day1?action=load").body, "alt=\"100 per page\""));
}

TEST_F(ViewerPagesOverHttp, DownloadPageLinksTheFileByItsName) {
  m_gallery.SetAlbums({{"Trip", m_album}});
  HttpResponse page = Get("/Trip/2007/beach.jpg?action=down");
  EXPECT_TRUE(Has(page.body, "<TITLE>Download</TITLE>"));
  EXPECT_TRUE(Has(page.body, "src=\"/images/downme.gif\""));
  EXPECT_TRUE(Has(page.body, "href=\"/Trip/2007/beach.jpg\" download> beach.jpg</A>")) << page.body;
}

TEST_F(ViewerPagesOverHttp, TagWithSpacesAndNonAsciiLettersComesBackUnchanged) {
  std::string photo = AlbumFile("photo.jpg");
  utimbuf times{1167652800, 1167652800};  // 2007-01-01 12:00:00 UTC
  ASSERT_EQ(utime(photo.c_str(), &times), 0);

  HttpResponse before = Get("/trip/photo.jpg?action=tag&err=0");
  EXPECT_TRUE(Has(before.body, "var a_uri = \"/trip/photo.jpg\";"));
  EXPECT_TRUE(Has(before.body, "var a_descript = \"No preview available.\";"));
  EXPECT_TRUE(Has(before.body, "value=\"\""));
  EXPECT_TRUE(Has(before.body, "<SPAN id=\"span_status\">&nbsp;</SPAN>"));

  // "Café au lait à Été" as a browser's form sends it in UTF-8.
  HttpResponse saved = PostTag("/trip/photo.jpg?action=tag&err=0", "tag=Caf%C3%A9+au+lait+%C3%A0+%C3%89t%C3%A9");
  EXPECT_EQ(saved.statusLine, "HTTP/1.1 200 Ok");
  EXPECT_TRUE(Has(saved.body, "<SPAN id=\"span_status\">completed!</SPAN>"));
  EXPECT_TRUE(Has(saved.body, "value=\"Café au lait à Été\"")) << saved.body;
  EXPECT_TRUE(Has(Get("/trip/photo.jpg?action=tag").body, "value=\"Café au lait à Été\""));

  // Stored under the name "/photo.jpg" and the file's times, not its path.
  std::vector<std::string> rows = Tags();
  ASSERT_EQ(rows.size(), 1u);
  FileInfo info = GetFileInfo(photo);
  std::string created = info.creationTime == info.writeTime ? "20070101120000" : rows[0].substr(8, 14);
  EXPECT_EQ(rows[0], "57172_2|" + created + "|20070101120000|Café au lait à Été");
  EXPECT_EQ(created.size(), 14u);

  // Markup typed as a tag stays text in the field.
  PostTag("/trip/photo.jpg?action=tag", "tag=%22%3E%3Cb%3E+%26amp%3B");
  EXPECT_TRUE(Has(Get("/trip/photo.jpg?action=tag").body, "value=\"&quot;&gt;&lt;b&gt; &amp;amp;\""));
}

// A tag belongs to the photo at its place in its album: the same name and
// times elsewhere are another photo, while the album's folder may move.
TEST_F(ViewerPagesOverHttp, TagStaysWithItsOwnPhotoAlone) {
  std::string photo = AlbumFile("photo.jpg");
  utimbuf times{1167652800, 1167652800};
  ASSERT_EQ(utime(photo.c_str(), &times), 0);
  PostTag("/trip/photo.jpg?action=tag", "tag=harbour");

  // The same photo in another album, its times kept: not this tag, and its
  // own tag leaves the first one alone.
  std::string other = m_gallery.Home().MakeDir("albums/other");
  m_gallery.SetAlbums({{"trip", m_album}, {"other", other}});
  std::string copy = m_gallery.Home().WriteFile("albums/other/photo.jpg", "photo bytes");
  ASSERT_EQ(utime(copy.c_str(), &times), 0);
  EXPECT_TRUE(Has(Get("/other/photo.jpg?action=tag").body, "value=\"\""));
  PostTag("/other/photo.jpg?action=tag", "tag=pier");
  EXPECT_TRUE(Has(Get("/other/photo.jpg?action=tag").body, "value=\"pier\""));
  EXPECT_TRUE(Has(Get("/trip/photo.jpg?action=tag").body, "value=\"harbour\""));

  // Rewritten later: still its tag.
  utimbuf later{1199188800, 1199188800};
  ASSERT_EQ(utime(photo.c_str(), &later), 0);
  EXPECT_TRUE(Has(Get("/trip/photo.jpg?action=tag").body, "value=\"harbour\""));

  // The album's folder moved: its photos keep their tags.
  const std::string moved = m_gallery.Home().Path("albums/moved");
  ASSERT_EQ(std::rename(m_album.c_str(), moved.c_str()), 0);
  m_gallery.SetAlbums({{"trip", moved}, {"other", other}});
  EXPECT_TRUE(Has(Get("/trip/photo.jpg?action=tag").body, "value=\"harbour\""));

  // Another name is another photo.
  ASSERT_EQ(std::rename((moved + "/photo.jpg").c_str(), (moved + "/renamed.jpg").c_str()), 0);
  EXPECT_TRUE(Has(Get("/trip/renamed.jpg?action=tag").body, "value=\"\""));
}

// "/xabcd.jpg" and "/xcdab.jpg" swap two aligned pairs of bytes: one name
// checksum, as thousands of camera names share one.
TEST_F(ViewerPagesOverHttp, PhotosOfOneNameChecksumEachShowOnlyTheirOwnTag) {
  ASSERT_EQ(NameChecksum("/xabcd.jpg"), NameChecksum("/xcdab.jpg"));
  std::string first = AlbumFile("xabcd.jpg");
  std::string second = AlbumFile("xcdab.jpg");
  utimbuf firstTimes{1167652800, 1167652800};
  utimbuf secondTimes{1199188800, 1199188800};
  ASSERT_EQ(utime(first.c_str(), &firstTimes), 0);
  ASSERT_EQ(utime(second.c_str(), &secondTimes), 0);

  // A row of an older catalogue, kept under the first photo's keys alone:
  // its name and last write (both files were made this second, so a
  // creation time would match the second photo too, as it may).
  const TagKey key = MakeTagKey(GetFileInfo(first), "/xabcd.jpg");
  Sql(m_gallery.Home().Path("velto.mdb"), "INSERT INTO t_tag (f_name, f_create, f_modify, f_tag) VALUES ('" +
                                              key.nameKey + "', '19990101000000', '" + key.modifyKey + "', 'old')");
  EXPECT_TRUE(Has(Get("/trip/xabcd.jpg?action=tag").body, "value=\"old\""));
  EXPECT_TRUE(Has(Get("/trip/xcdab.jpg?action=tag").body, "value=\"\""));

  // Tags stored now: each photo its own.
  PostTag("/trip/xcdab.jpg?action=tag", "tag=second");
  PostTag("/trip/xabcd.jpg?action=tag", "tag=first");
  EXPECT_TRUE(Has(Get("/trip/xabcd.jpg?action=tag").body, "value=\"first\""));
  EXPECT_TRUE(Has(Get("/trip/xcdab.jpg?action=tag").body, "value=\"second\""));
  EXPECT_TRUE(Has(Get("/view/trip/xcdab.jpg").body, "second"));
  // The older row stays, as no row is ever removed.
  EXPECT_EQ(Tags().size(), 3u);
}

TEST_F(ViewerPagesOverHttp, TagForAMissingFileReportsItAndStoresNothing) {
  HttpResponse page = PostTag("/trip/gone.jpg?action=tag", "tag=lost");
  EXPECT_TRUE(Has(page.body, "<SPAN id=\"span_status\">inexistent!</SPAN>"));
  EXPECT_TRUE(Has(page.body, "var a_uri = \"/images/lostfile.gif\";"));
  // After a deletion the tag frame is asked for the marker picture itself.
  HttpResponse marker = Get("/images/lostfile.gif?action=tag&err=1");
  EXPECT_TRUE(Has(marker.body, "var a_uri = \"/images/lostfile.gif\";"));
  EXPECT_TRUE(Has(marker.body, "var a_err = 1;"));
  EXPECT_TRUE(Has(marker.body, "var a_descript = \"The operation completed successfully.\";"));
  EXPECT_TRUE(
      Has(Get("/images/lostfile.gif?action=tag&err=32").body,
          "var a_descript = \"The process cannot access the file because it is being used by another process.\";"));
  EXPECT_TRUE(Tags().empty());
  // The marker picture must fail to load; the built web root never has it.
  const char* program = std::getenv("VELTO_PROGRAM_DIR");
  ASSERT_NE(program, nullptr);
  EXPECT_FALSE(FileExists(std::string(program) + "/templates/images/lostfile.gif"));
  EXPECT_EQ(Get("/images/lostfile.gif").status, 404);
}

TEST_F(ViewerPagesOverHttp, PostsOtherThanTagAreNotImplemented) {
  AlbumFile("photo.jpg");
  HttpResponse page = PostTag("/trip/photo.jpg?action=htdel", "tag=x");
  EXPECT_EQ(page.status, 501);
  EXPECT_EQ(page.body, "501 Not Implemented");
  EXPECT_TRUE(FileExists(m_album + "/photo.jpg"));
}

TEST_F(ViewerPagesOverHttp, DeletingTwiceReportsTheMissingFile) {
  std::string photo = AlbumFile("beach.jpg");
  HttpResponse first = Get("/trip/beach.jpg?action=htdel");
  EXPECT_FALSE(FileExists(photo));
  EXPECT_TRUE(Has(first.body, "var a_uri = \"/trip/beach.jpg\";"));
  EXPECT_TRUE(Has(first.body, "src=\"/images/lostfile.gif?action=tag&amp;err=1\""));
  EXPECT_TRUE(Has(Get("/trip/beach.jpg?action=htdel").body, "src=\"/images/lostfile.gif?action=tag&amp;err=2\""));

  std::string notes = AlbumFile("notes.txt");
  EXPECT_TRUE(Has(Get("/trip/notes.txt?action=dvdel&amp;aimg=dv_2").body, "src=\"/lostfile.htm?desc=1\""));
  EXPECT_FALSE(FileExists(notes));
  EXPECT_TRUE(Has(Get("/trip/notes.txt?action=DVDEL").body, "src=\"/lostfile.htm?desc=2\""));

  // A folder is not deleted this way: access denied.
  m_gallery.Home().MakeDir("albums/trip/day1");
  EXPECT_TRUE(Has(Get("/trip/day1?action=dvdel").body, "src=\"/lostfile.htm?desc=5\""));
  EXPECT_TRUE(IsDirectory(m_album + "/day1"));
  // An address outside the albums has no file to delete.
  EXPECT_TRUE(Has(Get("/nowhere/x.jpg?action=htdel").body, "err=2\""));
}

TEST_F(ViewerPagesOverHttp, RemoteBrowsersMayNeitherDeleteNorStoreTags) {
  m_gallery.SetWebShare(1);
  std::string photo = AlbumFile("beach.jpg");
  const std::string remote = GalleryServer::kRemoteAddress;
  EXPECT_TRUE(Has(Get("/trip/beach.jpg?action=htdel", OwnPage(), remote).body, kForbidden));
  EXPECT_TRUE(Has(Get("/trip/beach.jpg?action=dvdel", OwnPage(), remote).body, kForbidden));
  EXPECT_TRUE(Has(PostTag("/trip/beach.jpg?action=tag", "tag=x", OwnPage(), remote).body, kForbidden));
  EXPECT_TRUE(FileExists(photo));
  EXPECT_TRUE(Tags().empty());
  // Viewing is theirs while sharing is on.
  EXPECT_TRUE(Has(Get("/trip/beach.jpg?action=ht", OwnPage(), remote).body, "var a_uri = \"/trip/beach.jpg\";"));
}

// A page of another site can make the local browser send these requests;
// so can a site whose name was rebound to 127.0.0.1 (its Host gives it away).
TEST_F(ViewerPagesOverHttp, RequestsMadeByAnotherSiteChangeNothing) {
  std::string photo = AlbumFile("beach.jpg");
  const std::string port = std::to_string(m_gallery.Port());
  const char* foreign[] = {
      "Origin: http://evil.example\r\n",
      "Origin: null\r\n",
      "Origin: http://127.0.0.1:1\r\n",      // another port is another site
      "Origin: https://127.0.0.1:PORT\r\n",  // and another scheme
      "Sec-Fetch-Site: cross-site\r\n",
      "Sec-Fetch-Site: same-site\r\n",
      "Referer: https://evil.example/\r\n",
      "Referer: http://127.0.0.1:PORT@evil.example/\r\n",
      "Sec-Fetch-Site: same-origin\r\nReferer: https://evil.example/\r\n",
      "",  // nothing proves that the gallery's page asked
  };
  for (std::string headers : foreign) {
    if (std::size_t at = headers.find("PORT"); at != std::string::npos) headers.replace(at, 4, port);
    EXPECT_TRUE(Has(Get("/trip/beach.jpg?action=htdel", headers).body, kForbidden)) << headers;
    EXPECT_TRUE(Has(Get("/trip/beach.jpg?action=dvdel", headers).body, kForbidden)) << headers;
    EXPECT_TRUE(Has(PostTag("/trip/beach.jpg?action=tag", "tag=x", headers).body, kForbidden)) << headers;
  }
  const std::string hosts[] = {"evil.example:" + port, "evil.example", "127.0.0.1.evil.example:" + port};
  for (const std::string& host : hosts) {
    // The rebound site's own page proves itself with its own name.
    std::string proof = "Host: " + host + "\r\nReferer: http://" + host + "/\r\nSec-Fetch-Site: same-origin\r\n";
    std::string request = "GET /trip/beach.jpg?action=htdel HTTP/1.1\r\n" + proof + "\r\n";
    EXPECT_TRUE(Has(Send(request).body, kForbidden)) << host;
    std::string post = "POST /trip/beach.jpg?action=tag HTTP/1.1\r\n" + proof + "Content-Length: 5\r\n\r\ntag=x";
    EXPECT_TRUE(Has(Send(post).body, kForbidden)) << host;
  }
  EXPECT_TRUE(FileExists(photo));
  EXPECT_TRUE(Tags().empty());
}

// What an <img> or a link on another site makes a browser send to the
// gallery's plain-http address: no Origin and, away from a secure context,
// no Sec-Fetch-*; at most a Referer of that site, or nothing at all.
TEST_F(ViewerPagesOverHttp, CrossSiteFormsWithoutFetchMetadataChangeNothing) {
  std::string photo = AlbumFile("beach.jpg");
  const std::string port = std::to_string(m_gallery.Port());
  struct Form {
    const char* name;
    std::string head;
  } forms[] = {
      {"a foreign Referer", "Host: 127.0.0.1:" + port + "\r\nReferer: https://evil.example/\r\n"},
      {"no headers at all", ""},
      {"Host by the computer's name",
       std::string("Host: ") + GalleryServer::kComputerName + ":" + port + "\r\nReferer: https://evil.example/\r\n"},
      {"Host by the computer's name, no Referer",
       std::string("Host: ") + GalleryServer::kComputerName + ":" + port + "\r\n"},
  };
  for (const Form& form : forms) {
    for (const char* action : {"htdel", "dvdel"}) {
      HttpResponse page =
          Send("GET /trip/beach.jpg?action=" + std::string(action) + " HTTP/1.1\r\n" + form.head + "\r\n");
      EXPECT_EQ(page.status, 403) << form.name << " " << action;
      EXPECT_TRUE(Has(page.body, kForbidden)) << form.name << " " << action;
    }
    HttpResponse tag =
        Send("POST /trip/beach.jpg?action=tag HTTP/1.1\r\n" + form.head + "Content-Length: 5\r\n\r\ntag=x");
    EXPECT_TRUE(Has(tag.body, kForbidden)) << form.name;
  }
  EXPECT_TRUE(FileExists(photo));
  EXPECT_TRUE(Tags().empty());
}

// The thumbnail cache and the music folders belong to the program: even the
// gallery's own page deletes and tags nothing there.
TEST_F(ViewerPagesOverHttp, NothingOutsideTheAlbumsIsDeletedOrTagged) {
  std::string thumbnail = m_gallery.Home().WriteFile("thumbnail/00001beach.jpg", "thumbnail bytes");
  m_gallery.Home().MakeDir("music");
  std::string song = m_gallery.Home().WriteFile("music/song.mp3", "ID3 song");
  m_gallery.Home().WriteFile("music.txt", m_gallery.Home().Path("music") + "/song.mp3\r\n");

  for (const char* action : {"htdel", "dvdel"}) {
    EXPECT_TRUE(Has(Get("/thumbnail/00001beach.jpg?action=" + std::string(action)).body, kForbidden)) << action;
    // A music address is a file, and a file with a query is refused as a script.
    EXPECT_EQ(Get("/bgmusic/song.mp3?action=" + std::string(action)).status, 400) << action;
  }
  EXPECT_TRUE(Has(PostTag("/bgmusic/song.mp3?action=tag", "tag=x").body, kForbidden));
  EXPECT_TRUE(Has(PostTag("/thumbnail/00001beach.jpg?action=tag", "tag=x").body, kForbidden));
  EXPECT_TRUE(FileExists(thumbnail));
  EXPECT_TRUE(FileExists(song));
  EXPECT_TRUE(Tags().empty());
  // The same requests on an album file do their work.
  AlbumFile("beach.jpg");
  EXPECT_TRUE(Has(PostTag("/trip/beach.jpg?action=tag", "tag=x").body, "completed!"));
  EXPECT_TRUE(Has(Get("/trip/beach.jpg?action=htdel").body, "err=1\""));
}

// A HEAD asks for a head alone; a link checker or a prefetch must never
// delete what it looks at.
TEST_F(ViewerPagesOverHttp, AHeadOfADeletionDeletesNothing) {
  std::string photo = AlbumFile("beach.jpg");
  for (const char* action : {"htdel", "dvdel"}) {
    std::optional<HttpResponse> head = m_gallery.Exchange(
        "HEAD /trip/beach.jpg?action=" + std::string(action) + " HTTP/1.1\r\n" + OwnHost() + "\r\n", "127.0.0.1", true);
    ASSERT_TRUE(head) << action;
    EXPECT_EQ(head->statusLine, "HTTP/1.1 403 Forbidden") << action;
    EXPECT_TRUE(head->body.empty()) << action;
  }
  EXPECT_TRUE(FileExists(photo));
}

TEST_F(ViewerPagesOverHttp, TheGallerysOwnPagesMayDelete) {
  const std::string port = std::to_string(m_gallery.Port());
  const std::string own[] = {
      "Host: 127.0.0.1:" + port + "\r\nOrigin: http://127.0.0.1:" + port + "\r\nSec-Fetch-Site: same-origin\r\n",
      "Host: localhost:" + port + "\r\nSec-Fetch-Site: same-origin\r\n",
      "Host: LOCALHOST:" + port + "\r\nOrigin: http://localhost:" + port + "\r\n",
      std::string("Host: ") + GalleryServer::kComputerName + ":" + port + "\r\nReferer: http://" +
          GalleryServer::kComputerName + ":" + port + "/trip?action=lt\r\n",
      std::string("Host: ") + GalleryServer::kHostAddress + ":" + port + "\r\nSec-Fetch-Site: none\r\n",
      "Host: 127.0.0.1:" + port + "\r\nReferer: http://127.0.0.1:" + port + "/trip/own.jpg?action=ht\r\n",
  };
  int n = 0;
  for (const std::string& headers : own) {
    std::string name = "own" + std::to_string(n++) + ".jpg";
    std::string photo = AlbumFile(name);
    HttpResponse page = Send("GET /trip/" + name + "?action=htdel HTTP/1.1\r\n" + headers + "\r\n");
    EXPECT_TRUE(Has(page.body, "err=1\"")) << headers;
    EXPECT_FALSE(FileExists(photo)) << headers;
  }
  AlbumFile("tagged.jpg");
  std::string headers = "Origin: http://127.0.0.1:" + port + "\r\nSec-Fetch-Site: same-origin\r\n";
  EXPECT_TRUE(Has(PostTag("/trip/tagged.jpg?action=tag", "tag=mine", headers).body, "completed!"));
  EXPECT_EQ(Tags().size(), 1u);
}

// A deletion that fails: the classic pages carry the system's code of the
// failure in their addresses, the phone view's script a reason in words,
// and nothing is deleted. (A file the system refuses to remove gets its
// reason from the deletion itself: file_deletion_test.)
TEST_F(ViewerPagesOverHttp, ARefusedDeletionCarriesItsCodeToTheClassicPagesAndAReasonToTheView) {
  m_gallery.Home().MakeDir("albums/trip/folder.jpg");
  m_gallery.Home().WriteFile("albums/trip/folder.jpg/inside.jpg", "photo bytes");
  struct Case {
    const char* name;
    const char* classic;  // the code in the photo viewer's and file viewer's addresses
  };
  const Case cases[] = {{"gone.jpg", "2"}, {"folder.jpg", "5"}};
  const std::string own = OwnHost() + "Sec-Fetch-Site: same-origin\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    EXPECT_TRUE(
        Has(Get("/trip/" + name + "?action=htdel").body, "?action=tag&amp;err=" + std::string(c.classic) + "\""));
    EXPECT_TRUE(
        Has(Get("/trip/" + name + "?action=dvdel").body, "/lostfile.htm?desc=" + std::string(c.classic) + "\""));
    HttpResponse script = Send("POST /view/trip/" + name + "?action=delete&reply=text HTTP/1.1\r\n" + own +
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 11\r\n\r\n"
                               "confirm=yes");
    EXPECT_EQ(script.status, 404);
    EXPECT_EQ(script.body, "No such photo");
  }
  EXPECT_TRUE(FileExists(m_gallery.Home().Path("albums/trip/folder.jpg/inside.jpg")));
}

// Every page and action works on names that mean something to HTML, to
// scripts or to URLs, and none of them reaches a page unescaped.
TEST_F(ViewerPagesOverHttp, OddNamesAreViewedTaggedDownloadedAndDeleted) {
  const char* names[] = {"a\"b.jpg", "<b>.jpg",        "it's.jpg", "x&y.jpg",        "100%.jpg",
                         "a#b.jpg",  "semi;colon.jpg", "Été.jpg",  "two  spaces.txt"};
  for (const std::string name : names) {
    std::string file = AlbumFile(name);
    const std::string address = EncodeUrlPath("/trip/" + name);  // what the listing's scripts request
    const std::string uri = EscapeScriptString(address);
    SCOPED_TRACE(name);

    HttpResponse viewer = Get(address + "?action=ht");
    EXPECT_TRUE(Has(viewer.body, "var a_uri = \"" + uri + "\";"));
    EXPECT_TRUE(Has(viewer.body, "src=\"" + EscapeHtml(address) + "?action=tag&amp;err=0\""));

    HttpResponse tagFrame = Get(address + "?action=tag&err=0");
    EXPECT_TRUE(Has(tagFrame.body, "var a_uri = \"" + uri + "\";")) << "the file was found";
    HttpResponse saved = PostTag(address + "?action=tag&err=0", "tag=for+" + EncodeUrlPath(name));
    EXPECT_TRUE(Has(saved.body, "completed!"));
    EXPECT_TRUE(Has(saved.body, "value=\"for " + EscapeHtml(name) + "\""));

    HttpResponse fileViewer = Get(address + "?action=dv&amp;aimg=dv_1");
    EXPECT_TRUE(Has(fileViewer.body, "src=\"" + EscapeHtml(address) + "?action=down\""));
    HttpResponse download = Get(address + "?action=down");
    EXPECT_TRUE(Has(download.body, "href=\"" + EscapeHtml(address) + "\" download> " + EscapeHtml(name) + "</A>"));
    HttpResponse bytes = Get(address);
    EXPECT_EQ(bytes.status, 200);
    EXPECT_EQ(bytes.body, "photo bytes");

    for (const HttpResponse* page : {&viewer, &tagFrame, &saved, &fileViewer, &download}) {
      if (name.find_first_of("\"<'&") != std::string::npos) {
        EXPECT_FALSE(Has(page->body, name));
      }
    }

    HttpResponse deleted = Get(address + "?action=htdel");
    EXPECT_TRUE(Has(deleted.body, "err=1\""));
    EXPECT_FALSE(FileExists(file));
  }
  EXPECT_EQ(Tags().size(), std::size(names));
}

}  // namespace
}  // namespace velto::test

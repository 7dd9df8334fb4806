// The dispatcher over HTTP: who may be served, what each address names on
// disk, and which methods are answered.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "gallery/Templates.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/RawClient.h"

namespace velto {
namespace {

using test::GalleryServer;
using test::HttpResponse;

constexpr const char* kRemote = GalleryServer::kRemoteAddress;
constexpr const char* kHost = GalleryServer::kHostAddress;

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const test::TempDir& home = gallery.Home();
    home.WriteFile("templates/images/err_info.gif", "GIF89a info");
    home.WriteFile("templates/images/err_back.gif", "GIF89a back");
    home.WriteFile("templates/images/logo.gif", "GIF89a logo");
    home.WriteFile("templates/style.css", "body { color: black }");
    home.WriteFile("templates/run.exe", "MZ");
    home.WriteFile("velto.mdb", "the real catalogue");
    home.WriteFile("albums/trip/a.jpg", "photo a");
    home.WriteFile("albums/secret.txt", "beside the album");
    home.WriteFile("thumbnail/00001t.jpg", "thumb");
    home.WriteFile("m/one/song.mp3", "song");
    home.WriteFile("music.txt", home.Path("m/one/song.mp3") + "\r\n");
    gallery.SetAlbums({{"trip", home.Path("albums/trip")}});
    ASSERT_TRUE(gallery.Start());
  }

  HttpResponse Get(const std::string& target, const std::string& from = "127.0.0.1",
                   const std::string& headers = "") {
    auto response = gallery.Exchange("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + headers + "\r\n", from);
    EXPECT_TRUE(response.has_value()) << target;
    return response.value_or(HttpResponse{});
  }

  struct TargetCase {
    const char* target;  // sent as is: a browser would normalise it
    int status;
    const char* body;    // checked for 200 answers
  };

  void ExpectAnswers(std::initializer_list<TargetCase> cases) {
    for (const TargetCase& c : cases) {
      HttpResponse r = Get(c.target);
      EXPECT_EQ(r.status, c.status) << c.target << "\n" << r.raw;
      if (c.status == 200) {
        EXPECT_EQ(r.body, c.body) << c.target;
      }
    }
  }

  static std::string ForbiddenPage() {
    std::string page;
    EXPECT_TRUE(LoadTemplate(170, page));
    return page;
  }

  GalleryServer gallery;
};

TEST_F(DispatchTest, RemoteClientsAreServedOnlyWithWebShare) {
  const std::string forbidden = ForbiddenPage();
  const std::string mainPage = Get("/").body;
  ASSERT_NE(mainPage, forbidden);
  ASSERT_FALSE(mainPage.empty());

  struct Case {
    const char* from;
    int webShare;
    const char* path;
    int status;
    std::string body;
  } cases[] = {
      // The Forbidden page, sent as the refusal it is.
      {kRemote, 0, "/", 403, forbidden},
      {kRemote, 0, "/images/logo.gif", 403, forbidden},
      {kRemote, 0, "/trip/a.jpg", 403, forbidden},
      // ... but the two pictures it shows are let through, in any case.
      {kRemote, 0, "/images/err_info.gif", 200, "GIF89a info"},
      {kRemote, 0, "/images/err_back.gif", 200, "GIF89a back"},
      {kRemote, 0, "/IMAGES/ERR_INFO.GIF", 404, ""},
      {kRemote, 1, "/", 200, mainPage},
      {kRemote, 2, "/", 200, mainPage},
      {kRemote, 1, "/trip/a.jpg", 200, "photo a"},
      // The computer's own address is as local as the loopback address.
      {kHost, 0, "/", 200, mainPage},
      {kHost, 0, "/images/logo.gif", 200, "GIF89a logo"},
      {"127.0.0.1", 0, "/trip/a.jpg", 200, "photo a"},
  };
  for (const Case& c : cases) {
    gallery.SetWebShare(c.webShare);
    HttpResponse r = Get(c.path, c.from);
    SCOPED_TRACE(std::string(c.from) + " WebShare " + std::to_string(c.webShare) + " " + c.path);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200 || c.status == 403) {
      EXPECT_EQ(r.body, c.body);
    }
    if (c.status != 200 && c.status != 403) {
      EXPECT_NE(r.body, forbidden);
    }
  }
}

TEST_F(DispatchTest, EveryAddressStaysInsideItsFolder) {
  ExpectAnswers({
      {"/images/../../velto.mdb", 400, ""},
      {"/trip/../../velto.mdb", 400, ""},
      // Leaves the album but not the web root: looked up there, not beside the album.
      {"/trip/../secret.txt", 404, ""},
      {"/thumbnail/../../velto.mdb", 400, ""},
      {"/thumbnail/../velto.mdb", 404, ""},
      // Only the file name of a music address is looked up in its folder.
      {"/bgmusic/..%2F..%2F..%2Fvelto.mdb", 404, ""},
      {"/images/logo.gif%00.txt", 400, ""},
      {"/trip/a.jpg%00", 400, ""},
      {"/trip/a.jpg", 200, "photo a"},
      {"/Trip/a.jpg", 404, ""},
      {"/thumbnail/00001t.jpg", 200, "thumb"},
      {"/bgmusic/song.mp3", 200, "song"},
      {"/bgmusic/other.mp3", 404, ""},
  });
}

TEST_F(DispatchTest, FileLookupAndQueries) {
  ExpectAnswers({
      // A path that runs on past a file is answered by the file.
      {"/images/logo.gif/extra", 200, "GIF89a logo"},
      {"/images/logo.gif/extra/more", 200, "GIF89a logo"},
      {"/images/missing/extra", 404, ""},
      {"/missing.gif", 404, ""},
      {"/trip/missing.jpg", 404, ""},
      // A query asks for a script: refused on plain files, not run on scripts or folders.
      {"/style.css?x=1", 400, ""},
      {"/run.exe?x=1", 501, ""},
      {"/images?x=1", 501, ""},
      {"/run.exe", 200, "MZ"},
  });
}

TEST_F(DispatchTest, MethodsAndBodies) {
  struct Case {
    std::string request;
    int status;
  } cases[] = {
      {"GET /images/logo.gif HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 501},
      {"HEAD /images/logo.gif HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 501},
      {"POST /trip/a.jpg?action=tag HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 501},
      {"POST /trip/a.jpg?action=tag HTTP/1.1\r\n\r\n", 501},
      {"PUT /images/logo.gif HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 501},
      {"DELETE /images/logo.gif HTTP/1.1\r\n\r\n", 501},
      {"BREW / HTTP/1.1\r\n\r\n", 501},
      {"get /images/logo.gif HTTP/1.1\r\n\r\n", 200},
  };
  for (const Case& c : cases) {
    auto r = gallery.Exchange(c.request, "127.0.0.1", c.request.starts_with("HEAD"));
    ASSERT_TRUE(r.has_value()) << c.request;
    EXPECT_EQ(r->status, c.status) << c.request << "\n" << r->raw;
  }
}

// A HEAD gets the head its GET gets, gallery pages included.
TEST_F(DispatchTest, HeadIsAnsweredAsItsGet) {
  for (const char* target : {"/", "/folder.htm", "/images/logo.gif", "/trip/a.jpg"}) {
    auto head = gallery.Exchange(std::string("HEAD ") + target + " HTTP/1.1\r\n\r\n", "127.0.0.1", true);
    ASSERT_TRUE(head.has_value()) << target;
    HttpResponse get = Get(target);
    EXPECT_EQ(head->status, get.status) << target;
    EXPECT_EQ(head->Header("content-length"), get.Header("content-length")) << target;
    EXPECT_EQ(head->Header("content-type"), get.Header("content-type")) << target;
    EXPECT_TRUE(head->raw.ends_with("\r\n\r\n")) << head->raw;
  }
}

TEST_F(DispatchTest, PostWithBodyGoesToTheRouterWithTheRemoteFlag) {
  gallery.SetWebShare(1);
  const std::string request = "POST /trip/a.jpg?action=tag HTTP/1.1\r\nContent-Length: 5\r\n\r\ntag=x";
  auto remote = gallery.Exchange(request, kRemote);
  ASSERT_TRUE(remote.has_value());
  EXPECT_EQ(remote->body, ForbiddenPage());
  auto local = gallery.Exchange("POST /trip/a.jpg?action=none HTTP/1.1\r\nContent-Length: 5\r\n\r\ntag=x");
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ(local->statusLine, "HTTP/1.1 501 Not Implemented");
}

TEST_F(DispatchTest, CookieIsMatchedWithoutLetterCase) {
  HttpResponse r = Get("/folder.htm", "127.0.0.1", "Cookie: FWCSSID=Green\r\n");
  EXPECT_NE(r.body.find("ts_green.css"), std::string::npos) << r.body;
}


// A HEAD answer carries no body, whichever answer it is; on a kept
// connection the next answer must follow its head directly.
TEST(DispatchHead, ErrorAnswersToHeadAreHeadsAlone) {
  test::GalleryServer gallery;
  gallery.Home().WriteFile("templates/page.txt", "page");
  gallery.SetWebShare(0);
  ASSERT_TRUE(gallery.Start());
  struct Case {
    const char* target;
    const char* from;
    int status;
  } cases[] = {
      {"/missing.txt", "127.0.0.1", 404},
      {"/page.txt?x=1", "127.0.0.1", 400},
      // The Forbidden page while sharing is off.
      {"/page.txt", test::GalleryServer::kRemoteAddress, 403},
  };
  for (const Case& c : cases) {
    test::RawClient client({.localAddress = c.from});
    ASSERT_TRUE(client.Connect(gallery.Port()));
    ASSERT_TRUE(client.Send(std::string("HEAD ") + c.target + " HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
    auto head = client.ReadResponse(/*headRequest=*/true);
    ASSERT_TRUE(head) << c.target;
    EXPECT_EQ(head->status, c.status) << c.target;
    EXPECT_NE(head->Header("content-length"), "0") << "the length of the answer a GET would get";

    ASSERT_TRUE(client.Send(std::string("GET ") + c.target + " HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
    auto get = client.ReadResponse();
    ASSERT_TRUE(get) << c.target;
    EXPECT_EQ(get->statusLine.substr(0, 9), "HTTP/1.1 ") << c.target << ": the GET answer follows the head";
    EXPECT_EQ(get->status, c.status) << c.target;
    EXPECT_EQ(get->Header("content-length"), head->Header("content-length")) << c.target;
  }
}

}  // namespace
}  // namespace velto

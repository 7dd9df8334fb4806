// A guest's way in over loopback: signing in leads back to the address the
// guest asked for, never off the site, and a phone from elsewhere that
// opens the main page starts in the phone gallery.

#include <gtest/gtest.h>

#include <regex>

#include "gallery/access/GuestPassword.h"
#include "platform/Settings.h"
#include "tests/support/GalleryServer.h"

namespace velto {
namespace {

using test::GalleryServer;
using test::HttpResponse;

constexpr const char* kPassword = "open sesame";
constexpr const char* kIPhone =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.4 Mobile/15E148 Safari/604.1";
constexpr const char* kAndroid =
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile "
    "Safari/537.36";
constexpr const char* kDesktop = "Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0";

struct Gallery {
  GalleryServer server;

  explicit Gallery(bool password) {
    server.Home().WriteFile("albums/trip/notes.txt", "notes");
    server.Home().WriteFile("albums/trip/sea side.jpg", "not really a photo");
    server.SetAlbums({{"trip", server.Home().Path("albums/trip")}});
    server.SetWebShare(1);
    if (password) {
      std::string hash;
      EXPECT_TRUE(HashGuestPassword(kPassword, hash));
      EXPECT_TRUE(CSettings(server.Config()).SetGuestPasswordHash(hash));
    }
    EXPECT_TRUE(server.Start());
  }

  HttpResponse Get(const std::string& target, const std::string& from, const std::string& userAgent = "",
                   const std::string& cookie = "") {
    std::string head = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!userAgent.empty()) head += "User-Agent: " + userAgent + "\r\n";
    if (!cookie.empty()) head += "Cookie: " + cookie + "\r\n";
    return server.Exchange(head + "\r\n", from).value_or(HttpResponse{});
  }

  // The form's post; body holds its fields as a browser encodes them.
  HttpResponse Post(const std::string& body) {
    return server
        .Exchange("POST /signin.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                  GalleryServer::kRemoteAddress)
        .value_or(HttpResponse{});
  }
};

// The hidden field's value, as the browser reads the attribute.
std::string NextField(const std::string& page) {
  std::smatch match;
  if (!std::regex_search(page, match, std::regex("name=\"next\" value=\"([^\"]*)\""))) return "(no field)";
  return std::regex_replace(match[1].str(), std::regex("&amp;"), "&");
}

// A form value as a browser encodes it.
std::string FormEncoded(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string CookieOf(const HttpResponse& response) {
  std::string line = response.Header("set-cookie");
  return line.substr(0, line.find(';'));
}

TEST(GuestWayIn, SigningInLeadsToThePageTheGuestAskedFor) {
  Gallery gallery(true);
  const std::string remote = GalleryServer::kRemoteAddress;
  struct Case {
    const char* asked;
    const char* shows;  // a mark of the page once signed in
  } cases[] = {
      {"/view/", "<h1 class=hidden>Albums</h1>"},
      {"/view/trip/?sort=5", "<h1 class=hidden>trip</h1>"},
      {"/view/trip/sea%20side.jpg?sort=-5", "<h1 id=name>sea side.jpg</h1>"},
      {"/trip/notes.txt", "notes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    HttpResponse form = gallery.Get(c.asked, remote, kIPhone);
    ASSERT_EQ(form.status, 403);
    EXPECT_EQ(NextField(form.body), c.asked);

    HttpResponse signedIn = gallery.Post("next=" + FormEncoded(NextField(form.body)) + "&password=" +
                                         FormEncoded(kPassword));
    ASSERT_EQ(signedIn.status, 302);
    EXPECT_EQ(signedIn.Header("location"), c.asked);
    HttpResponse landed = gallery.Get(signedIn.Header("location"), remote, kIPhone, CookieOf(signedIn));
    EXPECT_EQ(landed.status, 200);
    EXPECT_NE(landed.body.find(c.shows), std::string::npos) << landed.body.substr(0, 2000);
  }

  // A wrong password keeps the way: the form shown again carries it.
  HttpResponse wrong = gallery.Post("next=%2Fview%2Ftrip%2F&password=guess");
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(NextField(wrong.body), "/view/trip/");
  // So does the form's own address, with the way in its query.
  EXPECT_EQ(NextField(gallery.Get("/signin.htm?next=%2Fview%2Ftrip%2F", remote).body), "/view/trip/");
  EXPECT_EQ(NextField(gallery.Get("/signin.htm?next=%2F%2Fevil.example%2F", remote).body), "/");
  EXPECT_EQ(NextField(gallery.Get("/signin.htm", remote).body), "/");
}

// Every one of these, taken as a Location, would leave the site, or split
// the answer's head; each lands on the main page.
TEST(GuestWayIn, AWayOffTheSiteLandsOnTheMainPage) {
  Gallery gallery(true);
  const char* const hostile[] = {
      "//evil.example/",  "/\\evil",         "\\\\evil",      "http://evil",  "https:evil.example",
      "%2F%2Fevil",       "evil.example/",   "",              " /view/",
      "/view/\r\nSet-Cookie: x=1",           "/view/\n",      "/\t/evil",      "/view/\x7f",
      "//",               "/\xc3\xa9",
  };
  for (const char* next : hostile) {
    SCOPED_TRACE(::testing::PrintToString(std::string(next)));
    HttpResponse signedIn = gallery.Post("next=" + FormEncoded(next) + "&password=" + FormEncoded(kPassword));
    ASSERT_EQ(signedIn.status, 302);
    EXPECT_EQ(signedIn.Header("location"), "/");
    EXPECT_TRUE(signedIn.Header("set-cookie").starts_with("velto_guest=")) << "signed in all the same";
  }
  // Sent as they stand too (a "%2F" left undecoded by a careless form).
  for (const char* raw : {"%2F%2Fevil", "%5C%5Cevil", "/%2F/evil%0D%0A"}) {
    SCOPED_TRACE(raw);
    HttpResponse signedIn = gallery.Post(std::string("password=") + FormEncoded(kPassword) + "&next=" + raw);
    ASSERT_EQ(signedIn.status, 302);
    const std::string location = signedIn.Header("location");
    EXPECT_EQ(location, "/");
  }
  // A path of this site that only looks odd is still one.
  HttpResponse odd = gallery.Post("next=" + FormEncoded("/view/%2F%2Fevil?x=http://evil") + "&password=" +
                                  FormEncoded(kPassword));
  EXPECT_EQ(odd.Header("location"), "/view/%2F%2Fevil?x=http://evil");
}

TEST(GuestWayIn, APhoneFromElsewhereStartsInThePhoneGallery) {
  Gallery gallery(false);
  struct Case {
    const char* target;
    const char* from;
    const char* userAgent;
    bool toView;
  } cases[] = {
      {"/", GalleryServer::kRemoteAddress, kIPhone, true},
      {"/", GalleryServer::kRemoteAddress, kAndroid, true},
      {"/", GalleryServer::kRemoteAddress, "Mozilla/5.0 (Mobile; rv:48.0) Gecko/48.0 Firefox/48.0", true},
      {"/", GalleryServer::kRemoteAddress, kDesktop, false},
      {"/", GalleryServer::kRemoteAddress, "", false},
      // The window's own browser and this computer's other browsers.
      {"/", "127.0.0.1", kIPhone, false},
      {"/", GalleryServer::kHostAddress, kAndroid, false},
      // Only the main page's own address: the classic pages stay reachable.
      {"/default.htm", GalleryServer::kRemoteAddress, kIPhone, false},
      {"/folder.htm", GalleryServer::kRemoteAddress, kIPhone, false},
      {"/trip/", GalleryServer::kRemoteAddress, kIPhone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " from " + c.from + " as " + c.userAgent);
    HttpResponse response = gallery.Get(c.target, c.from, c.userAgent);
    if (c.toView) {
      EXPECT_EQ(response.status, 302);
      EXPECT_EQ(response.Header("location"), "/view/");
      EXPECT_EQ(response.Header("vary"), "User-Agent");
    } else {
      EXPECT_EQ(response.status, 200);
      EXPECT_TRUE(response.Header("location").empty());
    }
  }
  // The phone gallery links the classic pages where no phone is sent back.
  HttpResponse albums = gallery.Get("/view/", GalleryServer::kRemoteAddress, kIPhone);
  std::smatch link;
  const std::string body = albums.body;
  ASSERT_TRUE(std::regex_search(body, link, std::regex("<a href=\"([^\"]*)\">Classic pages</a>")));
  HttpResponse classic = gallery.Get(link[1].str(), GalleryServer::kRemoteAddress, kIPhone);
  EXPECT_EQ(classic.status, 200);
  EXPECT_NE(classic.body.find("fra_1"), std::string::npos) << "the classic main page";
}

// A guest with a phone and a password: the main page, the sign-in, then
// the phone gallery.
TEST(GuestWayIn, APhoneThatSignsInAtTheMainPageEndsInThePhoneGallery) {
  Gallery gallery(true);
  const std::string remote = GalleryServer::kRemoteAddress;
  HttpResponse form = gallery.Get("/", remote, kIPhone);
  ASSERT_EQ(form.status, 403);
  EXPECT_EQ(NextField(form.body), "/");
  HttpResponse signedIn =
      gallery.Post("next=" + FormEncoded(NextField(form.body)) + "&password=" + FormEncoded(kPassword));
  ASSERT_EQ(signedIn.Header("location"), "/");
  HttpResponse start = gallery.Get("/", remote, kIPhone, CookieOf(signedIn));
  EXPECT_EQ(start.status, 302);
  EXPECT_EQ(start.Header("location"), "/view/");
}

}  // namespace
}  // namespace velto

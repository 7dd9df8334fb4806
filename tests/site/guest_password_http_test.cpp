// The guest password over loopback: a remote browser signs in before it sees
// anything, guessing is slowed down, and local browsers are never asked.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "gallery/access/GuestPassword.h"
#include "gallery/access/SignInThrottle.h"
#include "platform/ConfigFile.h"
#include "platform/Settings.h"
#include "tests/support/GalleryServer.h"

namespace velto {
namespace {

using test::GalleryServer;
using test::HttpResponse;

constexpr const char* kPassword = "correct horse+battery&staple";
constexpr const char* kNotesText = "what the notes say";
constexpr const char* kSignInMark = "This photo album asks for a password";

struct Shared {
  GalleryServer gallery;

  explicit Shared(const std::string& password) {
    gallery.Home().WriteFile("templates/style.css", "body{}");
    gallery.Home().WriteFile("templates/images/err_info.gif", "GIF89a-info");
    gallery.Home().WriteFile("albums/trip/notes.txt", kNotesText);
    gallery.SetAlbums({{"trip", gallery.Home().Path("albums/trip")}});
    gallery.SetWebShare(1);
    SetPassword(password);
    EXPECT_TRUE(gallery.Start());
  }

  void SetPassword(const std::string& password) {
    std::string hash;
    ASSERT_TRUE(HashGuestPassword(password, hash));
    ASSERT_TRUE(CSettings(gallery.Config()).SetGuestPasswordHash(hash));
  }

  HttpResponse Get(const std::string& target, const std::string& from, const std::string& cookie = "") {
    std::string head = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(gallery.Port()) + "\r\n";
    if (!cookie.empty()) head += "Cookie: " + cookie + "\r\n";
    return gallery.Exchange(head + "\r\n", from).value_or(HttpResponse{});
  }

  // The form as a browser posts it.
  HttpResponse SignIn(const std::string& password, const std::string& from = GalleryServer::kRemoteAddress) {
    std::string body = "password=";
    for (char c : password) {
      if (c == ' ') body += '+';
      else if (c == '+') body += "%2B";
      else if (c == '&') body += "%26";
      else body += c;
    }
    return gallery
        .Exchange("POST /signin.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                  from)
        .value_or(HttpResponse{});
  }
};

// "velto_guest=TOKEN" from the answer's Set-Cookie.
std::string CookieOf(const HttpResponse& response) {
  std::string line = response.Header("set-cookie");
  return line.substr(0, line.find(';'));
}

TEST(GuestPassword, WithoutASessionARemoteBrowserGetsOnlyTheSignInPage) {
  Shared shared(kPassword);
  const std::string remote = GalleryServer::kRemoteAddress;
  for (const char* target : {"/", "/default.htm", "/trip/", "/trip/notes.txt", "/trip/?action=down",
                             "/folder.htm", "/style.css", "/music.htm", "/nothing-here.htm", "/view/",
                             "/view/trip/", "/view/trip/notes.txt"}) {
    HttpResponse response = shared.Get(target, remote);
    EXPECT_EQ(response.status, 403) << target;
    EXPECT_NE(response.body.find(kSignInMark), std::string::npos) << target;
    // The form may name the address asked for, never what it holds.
    EXPECT_EQ(response.body.find(kNotesText), std::string::npos) << target;
  }
  HttpResponse form = shared.Get("/signin.htm", remote);
  EXPECT_EQ(form.status, 200);
  EXPECT_NE(form.body.find("type=\"password\""), std::string::npos);
  // The error page's picture stays free.
  EXPECT_EQ(shared.Get("/images/err_info.gif", remote).body, "GIF89a-info");
  // A forged or foreign cookie opens nothing.
  EXPECT_EQ(shared.Get("/trip/notes.txt", remote, "velto_guest=00112233445566778899aabbccddeeff").status, 403);
}

TEST(GuestPassword, LocalBrowsersAreNeverAsked) {
  Shared shared(kPassword);
  for (const char* from : {"127.0.0.1", GalleryServer::kHostAddress}) {
    HttpResponse response = shared.Get("/trip/notes.txt", from);
    EXPECT_EQ(response.status, 200) << from;
    EXPECT_EQ(response.body, kNotesText) << from;
  }
}

TEST(GuestPassword, TheRightPasswordGivesAStrictSessionCookieUntilThePasswordChanges) {
  Shared shared(kPassword);
  HttpResponse signedIn = shared.SignIn(kPassword);
  ASSERT_EQ(signedIn.status, 302);
  EXPECT_EQ(signedIn.Header("location"), "/");
  const std::string setCookie = signedIn.Header("set-cookie");
  for (const char* flag : {"; HttpOnly", "; SameSite=Strict", "; Path=/", "; Max-Age=2592000"})
    EXPECT_NE(setCookie.find(flag), std::string::npos) << flag << " in " << setCookie;
  const std::string cookie = CookieOf(signedIn);
  ASSERT_EQ(cookie.size(), std::string("velto_guest=").size() + 32) << cookie;

  // Among other cookies, in any order.
  HttpResponse file = shared.Get("/trip/notes.txt", GalleryServer::kRemoteAddress, "fwcssid=blue; " + cookie);
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, kNotesText);
  EXPECT_EQ(shared.Get("/", GalleryServer::kRemoteAddress, cookie).status, 200);

  // A new password ends every session at once.
  shared.SetPassword("another one");
  EXPECT_EQ(shared.Get("/trip/notes.txt", GalleryServer::kRemoteAddress, cookie).status, 403);
  // No password at all: the gallery is open to the shared network again.
  ASSERT_TRUE(CSettings(shared.gallery.Config()).SetGuestPasswordHash(""));
  EXPECT_EQ(shared.Get("/trip/notes.txt", GalleryServer::kRemoteAddress).body, kNotesText);
}

TEST(GuestPassword, WrongPasswordsAreSlowedDownAndLogged) {
  Shared shared(kPassword);
  for (int i = 0; i < 5; ++i) {
    HttpResponse wrong = shared.SignIn("guess " + std::to_string(i));
    EXPECT_EQ(wrong.status, 403);
    EXPECT_NE(wrong.body.find("not the password"), std::string::npos) << i;
    EXPECT_TRUE(wrong.Header("set-cookie").empty());
  }
  // From now on a password is not looked at until the wait is over. The
  // waits double from one second; each check takes a while, so guessing
  // goes on (past the first wait) until two seconds or more are left,
  // which no machine load runs out before the next request.
  long left = 0;
  for (int i = 0; i < 10 && left < 2; ++i) {
    HttpResponse held = shared.SignIn("more guessing");
    EXPECT_EQ(held.status, 403);
    if (std::size_t at = held.body.find("Please wait "); at != std::string::npos)
      left = std::atol(held.body.c_str() + at + 12);
    // A refused attempt counts no failure: the wait only grows after it.
    if (left == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  }
  ASSERT_GE(left, 2);
  HttpResponse held = shared.SignIn(kPassword);
  EXPECT_EQ(held.status, 403);
  EXPECT_NE(held.body.find("Please wait"), std::string::npos) << "even the right one waits: " << held.body;
  EXPECT_TRUE(held.Header("set-cookie").empty());

  std::vector<std::string> lines = shared.gallery.LogLines();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_NE(line.find(GalleryServer::kRemoteAddress), std::string::npos) << line;
    EXPECT_EQ(line.find("guess"), std::string::npos) << "a password reached the log: " << line;
    EXPECT_EQ(line.find("correct horse"), std::string::npos) << "a password reached the log: " << line;
  }
}

// Each address within its own free attempts, together past the limit on
// wrong passwords from all addresses: a guest from a fresh address waits,
// the right password unchecked, while local browsers go on as before.
TEST(GuestPassword, WrongPasswordsFromManyAddressesHoldEveryGuestButNotLocalBrowsers) {
  Shared shared(kPassword);
  for (int i = 0; i < CSignInThrottle::kOverallBurst; ++i) {
    HttpResponse wrong = shared.SignIn("guess", "127.0.1." + std::to_string(10 + i));
    ASSERT_NE(wrong.body.find("not the password"), std::string::npos) << i;
  }
  HttpResponse held = shared.SignIn(kPassword, "127.0.2.10");
  EXPECT_EQ(held.status, 403);
  EXPECT_NE(held.body.find("Please wait "), std::string::npos) << held.body;
  EXPECT_TRUE(held.Header("set-cookie").empty());
  const std::vector<std::string> lines = shared.gallery.LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("127.0.2.10 refused unchecked: too many wrong passwords from all addresses"),
            std::string::npos)
      << lines.back();

  for (const char* from : {"127.0.0.1", GalleryServer::kHostAddress}) {
    EXPECT_EQ(shared.Get("/trip/notes.txt", from).body, kNotesText) << from;
    // A local post is never checked, so never held: there is nothing to sign in to.
    HttpResponse post = shared.SignIn(kPassword, from);
    EXPECT_EQ(post.status, 302) << from;
    EXPECT_TRUE(post.Header("set-cookie").empty()) << from;
  }
}

TEST(GuestPassword, TheSettingsHoldOnlyTheHash) {
  Shared shared(kPassword);
  std::ifstream file(shared.gallery.Config().Path());
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str().find("correct horse"), std::string::npos);
  EXPECT_NE(text.str().find("GuestPasswordHash=$argon2id$"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace velto

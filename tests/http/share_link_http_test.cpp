// Share links over loopback: a link opens one folder's tree to another
// machine and nothing outside it, whether sharing is on or off; its
// session ends with the link; its password is checked behind the sign-in
// throttle; a token that opens nothing gets one plain page.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "catalogue/Catalog.h"
#include "gallery/access/GuestPassword.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/Site.h"
#include "platform/Settings.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

constexpr const char* kRemote = GalleryServer::kRemoteAddress;
constexpr const char* kGoneText = "This link has expired or was revoked";
// A refused stranger and one asked to sign in both get status 403; this text in the body tells the
// two pages apart.
constexpr const char* kSignInMark = "This photo album asks for a password";

// Albums "trip" (id 1) with the shared folder "day" and a folder beside it,
// and "home" (id 2); one photo named "beach" in each, so the search has
// something to keep out.
struct LinkedGallery {
  GalleryServer gallery;

  // Leaves the server unstarted, so that a test can still add files or settings before it calls
  // Start. The checks here are EXPECT because a constructor cannot use gtest's ASSERT macros,
  // which return from the function.
  LinkedGallery() {
    EXPECT_TRUE(StartImageLibrary("velto-test"));
    const TempDir& home = gallery.Home();
    home.WriteFile("templates/images/err_info.gif", "GIF89a-info");
    // The stylesheet and the thumbnail exist on disk so that kOutside's refusals of such addresses
    // are not just answers about absent files.
    home.WriteFile("templates/style.css", "body{}");
    home.WriteFile("thumbnail/00001x.jpg", "a thumbnail");
    home.MakeDir("albums/trip/day/evening");
    home.MakeDir("albums/trip/other");
    home.MakeDir("albums/home");
    // One picture is saved under four names. The part after "beach-" tells which folder a name in
    // an answer came from, and "beach-" itself marks a leak in the refusals.
    TestImage photo(800, 600, {200, 120, 40});
    for (const char* name : {"albums/trip/day/beach-day.jpg", "albums/trip/day/evening/beach-late.jpg",
                             "albums/trip/other/beach-other.jpg", "albums/home/beach-home.jpg"})
      EXPECT_TRUE(photo.Save(home.Path(name)));
    home.WriteFile("albums/trip/other/notes.txt", "notes beside the day");
    // The order matters: "trip" comes first and so has id 1, the album AddLink writes into its
    // rows.
    gallery.SetAlbums({{"trip", home.Path("albums/trip")}, {"home", home.Path("albums/home")}});
    MakeEmptyCatalogue(home.Path("velto.mdb"));
  }

  CCatalog& Catalog() { return gallery.Site().catalog; }

  // Stores the link through the catalogue, not through a page, so it works while the server runs.
  // The path is relative to the album's folder, and an empty one shares the whole album. Tests use
  // the id in the returned row to expire, revoke or forge the link.
  ShareLinkRow AddLink(const std::string& path, const std::string& password = "") {
    ShareLinkRow link;
    link.token = NewShareLinkToken();
    link.label = "Grandma";
    link.album = "1";
    link.path = path;
    // With no password given the row's hash stays as it was constructed, and opening the link
    // leads straight to the folder instead of to a form.
    if (!password.empty()) {
      EXPECT_TRUE(HashGuestPassword(password, link.passwordHash));
    }
    std::string error;
    EXPECT_EQ(Catalog().AddShareLink(link, error), kCatalogOk) << error;
    return link;
  }

  // Without further arguments this is a stranger on another machine: no cookie, remote address. A
  // failed exchange becomes an empty response, so the caller's check fails instead of an empty
  // optional being read.
  HttpResponse Get(const std::string& target, const std::string& cookie = "", const std::string& from = kRemote) {
    std::string head = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(gallery.Port()) + "\r\n";
    if (!cookie.empty()) head += "Cookie: " + cookie + "\r\n";
    return gallery.Exchange(head + "Connection: close\r\n\r\n", from).value_or(HttpResponse{});
  }

  // The password goes into the form body as it stands, so callers must encode it themselves:
  // "for+grandma" arrives as "for grandma". The length is that of the encoded body, here 9 + 11 =
  // 20 bytes.
  HttpResponse PostPassword(const ShareLinkRow& link, const std::string& password) {
    const std::string body = "password=" + password;
    return gallery
        .Exchange("POST /s/" + link.token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                  "application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\n\r\n" + body,
                  kRemote)
        .value_or(HttpResponse{});
  }

  // Opens the link as its holder's browser does: the cookie it is given.
  std::string Open(const ShareLinkRow& link) {
    // Suits links without a password, since those redirect at once. Path "day" must lead to
    // /view/trip/day/ and an empty path to /view/trip/, without a doubled slash.
    HttpResponse opened = Get("/s/" + link.token);
    EXPECT_EQ(opened.status, 302);
    EXPECT_EQ(opened.Header("location"), "/view/trip" + (link.path.empty() ? "" : "/" + link.path) + "/");
    const std::string line = opened.Header("set-cookie");
    EXPECT_NE(line.find("HttpOnly"), std::string::npos) << line;
    // Keeps the name=value pair before the first semicolon and drops attributes such as HttpOnly,
    // which a browser does not send back.
    return line.substr(0, line.find(';'));
  }
};

// Inside the folder's tree: the view's pages, tiles, details and videos,
// the originals, the ZIP, the view's own assets and the music.
const char* const kInside[] = {
    "/view/trip/day/",
    "/view/trip/day/evening/",
    "/view/trip/day/beach-day.jpg",
    "/view/trip/day/beach-day.jpg?size=240",
    "/view/trip/day/beach-day.jpg?get=details",
    "/view/trip/day/evening/beach-late.jpg?get=tag",
    "/trip/day/beach-day.jpg",
    "/trip/day/evening/beach-late.jpg",
    "/trip/day/?action=zip",
    "/view/?asset=css",
    "/view/?asset=js",
    "/view/?asset=manifest",
    "/view/search?q=beach",
    "/mp3.m3u",
};

// Everything else, guessed names and the classic addresses of the shared
// folder itself included.
const char* const kOutside[] = {
    "/",
    "/default.htm",
    "/folder.htm",
    "/music.htm",
    "/style.css",
    "/thumbnail/00001x.jpg",
    "/view/trip/",
    "/view/trip/other/",
    "/view/trip/other/beach-other.jpg",
    "/view/trip/other/beach-other.jpg?size=240",
    "/view/home/beach-home.jpg?size=480",
    "/view/favourites",  // the hearts of every album
    "/trip/other/beach-other.jpg",
    "/trip/other/notes.txt",
    "/home/beach-home.jpg",
    "/trip/?action=zip",
    "/trip/day/",
    "/trip/day/?action=lt",
    "/trip/day/beach-day.jpg?action=ht",
    "/trip/day/beach-day.jpg?action=down",
    "/trip/day/../other/beach-other.jpg",
    "/view/trip/day/../other/beach-other.jpg",
    "/trip/day/%2e%2e/other/notes.txt",
    "/view/trip/day/%2e%2e/%2e%2e/home/",
    "/s/",
};

TEST(ShareLink, ItOpensItsFolderTreeToAnotherMachineAndNothingOutsideIt) {
  LinkedGallery linked;
  ASSERT_TRUE(linked.gallery.Start());
  const ShareLinkRow link = linked.AddLink("day");
  const std::string cookie = linked.Open(link);
  ASSERT_FALSE(cookie.empty());

  // Each address is asked for twice. The 403 without the cookie proves that the 200 came from the
  // link's session and not from a page open to anyone.
  for (const char* target : kInside) {
    SCOPED_TRACE(target);
    EXPECT_EQ(linked.Get(target, cookie).status, 200);
    EXPECT_EQ(linked.Get(target).status, 403) << "a stranger, while sharing is off";
  }
  for (const char* target : kOutside) {
    SCOPED_TRACE(target);
    const HttpResponse answer = linked.Get(target, cookie);
    // Either refusal will do, as an address that climbs with ".." may be turned down as malformed
    // before access is considered.
    EXPECT_TRUE(answer.status == 403 || answer.status == 400) << answer.status;
    EXPECT_EQ(answer.body.find("beach-"), std::string::npos);
  }

  // The view's root leads to the folder; the search keeps to it.
  EXPECT_EQ(linked.Get("/view/", cookie).Header("location"), "/view/trip/day/");
  // The checks look for longer names than "beach", because the page may repeat the searched word
  // itself. The photo in "evening" shows that the search reaches subfolders.
  const std::string found = linked.Get("/view/search?q=beach", cookie).body;
  EXPECT_NE(found.find("beach-day.jpg"), std::string::npos) << found;
  EXPECT_NE(found.find("beach-late.jpg"), std::string::npos);
  EXPECT_EQ(found.find("beach-other"), std::string::npos);
  EXPECT_EQ(found.find("beach-home"), std::string::npos);
  // The folder's ZIP holds its tree.
  const std::string zip = linked.gallery.ExchangeUntilClose(
      "GET /trip/day/?action=zip&all=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
          "\r\nConnection: close\r\n\r\n",
      kRemote);
  // A ZIP archive stores its entry names uncompressed, so a plain text search of the raw reply
  // finds them.
  EXPECT_NE(zip.find("evening/beach-late.jpg"), std::string::npos) << zip.substr(0, 300);
  EXPECT_EQ(zip.find("beach-other"), std::string::npos);
  // This computer still sees everything, link or not.
  EXPECT_EQ(linked.Get("/trip/other/notes.txt", cookie, "127.0.0.1").status, 200);
}

TEST(ShareLink, OutsideItsFolderTheHolderIsAnsweredAsAStranger) {
  LinkedGallery linked;
  // Shared with a guest password: a stranger is asked to sign in.
  linked.gallery.SetWebShare(1);
  std::string hash;
  ASSERT_TRUE(HashGuestPassword("guest words", hash));
  ASSERT_TRUE(CSettings(linked.gallery.Config()).SetGuestPasswordHash(hash));
  ASSERT_TRUE(linked.gallery.Start());
  const std::string cookie = linked.Open(linked.AddLink("day"));

  // The link's session stands in for the guest password inside its folder; the same cookie gets
  // the sign-in page for the addresses below.
  EXPECT_EQ(linked.Get("/view/trip/day/beach-day.jpg?size=240", cookie).status, 200);
  for (const char* target : {"/view/trip/other/", "/trip/other/notes.txt", "/default.htm"}) {
    SCOPED_TRACE(target);
    const HttpResponse answer = linked.Get(target, cookie);
    EXPECT_EQ(answer.status, 403);
    EXPECT_NE(answer.body.find(kSignInMark), std::string::npos);
  }
  // Shared without a password, the holder sees all a stranger does.
  ASSERT_TRUE(CSettings(linked.gallery.Config()).SetGuestPasswordHash(""));
  // The server is still running and the cookie is the same: the cleared password counts from this
  // request on, and holding a link does not narrow what any guest may see.
  EXPECT_EQ(linked.Get("/trip/other/notes.txt", cookie).status, 200);
  // While sharing is off this address sends the holder on to the shared folder; here it must
  // answer with a page of its own.
  EXPECT_EQ(linked.Get("/view/", cookie).status, 200) << "the albums, as for anyone";
}

TEST(ShareLink, RevokingOrExpiringEndsItsSessionsOnTheNextRequest) {
  struct Case {
    const char* name;
    const char* sql;  // what the owner did to link ?1
  } cases[] = {
      {"revoked", "UPDATE t_share_link SET f_revoked = 1 WHERE f_id = "},
      {"expired", "UPDATE t_share_link SET f_expiry = strftime('%s','now') - 1 WHERE f_id = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkedGallery linked;
    ASSERT_TRUE(linked.gallery.Start());
    const ShareLinkRow link = linked.AddLink("day");
    // This link covers the whole album, so its session can open "other", which the link to "day"
    // cannot. That makes the last check of the loop independent of the changed link.
    const ShareLinkRow other = linked.AddLink("");
    const std::string cookie = linked.Open(link);
    const std::string otherCookie = linked.Open(other);
    // Shows that the session worked before the change, so the 403 afterwards is due to the change
    // alone.
    ASSERT_EQ(linked.Get("/view/trip/day/", cookie).status, 200);

    // The statements end in "f_id = ", and the id is appended as text. They write to the database
    // file directly, not through the server's catalogue object, so a session check that relied on
    // remembered link rows would fail here. The expiry is set one second into the past, which
    // avoids the border case of expiring right now.
    Sql(linked.gallery.Home().Path("velto.mdb"), c.sql + std::to_string(link.id));
    EXPECT_EQ(linked.Get("/view/trip/day/", cookie).status, 403);
    EXPECT_EQ(linked.Get("/trip/day/beach-day.jpg", cookie).status, 403);
    // Following the link again with the old cookie neither revives the session nor hands out a new
    // one.
    const HttpResponse again = linked.Get("/s/" + link.token, cookie);
    EXPECT_EQ(again.status, 404);
    EXPECT_NE(again.body.find(kGoneText), std::string::npos);
    EXPECT_EQ(again.Header("set-cookie"), "");
    // The other link's session goes on.
    EXPECT_EQ(linked.Get("/view/trip/other/", otherCookie).status, 200);
  }

  // Through the catalogue's own revoke, as the command and the table do.
  LinkedGallery linked;
  ASSERT_TRUE(linked.gallery.Start());
  const ShareLinkRow link = linked.AddLink("day");
  const std::string cookie = linked.Open(link);
  std::string error;
  ASSERT_EQ(linked.Catalog().RevokeShareLink(link.id, error), kCatalogOk);
  EXPECT_EQ(linked.Get("/view/trip/day/", cookie).status, 403);
}

TEST(ShareLink, ASessionBelongsToItsOwnLinkAlone) {
  LinkedGallery linked;
  ASSERT_TRUE(linked.gallery.Start());
  const ShareLinkRow day = linked.AddLink("day");
  const ShareLinkRow whole = linked.AddLink("");
  const std::string cookie = linked.Open(day);
  // The cookie reads name=id-session, so the session starts after the first hyphen. This holds as
  // long as the cookie's name has no hyphen in it.
  const std::string session = cookie.substr(cookie.find('-') + 1);
  // The day's session named as the whole album's opens nothing.
  const std::string forged = std::string(kLinkCookieName) + "=" + std::to_string(whole.id) + "-" + session;
  EXPECT_EQ(linked.Get("/view/trip/other/", forged).status, 403);
  // Even the folder this session was made for stays shut: a session under the wrong link id is
  // void, not cut down to its own folder.
  EXPECT_EQ(linked.Get("/view/trip/day/", forged).status, 403);
  // In turn: the link's token in place of a session, an id with no session, an id that is not a
  // number, and a cookie whose name has an extra letter in front.
  for (const std::string& bad : {std::string(kLinkCookieName) + "=" + std::to_string(day.id) + "-" + day.token,
                                 std::string(kLinkCookieName) + "=" + std::to_string(day.id),
                                 std::string(kLinkCookieName) + "=x-" + session,
                                 "x" + cookie})
    EXPECT_EQ(linked.Get("/view/trip/day/", bad).status, 403) << bad;
}

TEST(ShareLink, ATokenThatOpensNothingGetsOnePlainPage) {
  LinkedGallery linked;
  ASSERT_TRUE(linked.gallery.Start());
  const ShareLinkRow link = linked.AddLink("day");
  const ShareLinkRow revoked = linked.AddLink("day");
  std::string error;
  ASSERT_EQ(linked.Catalog().RevokeShareLink(revoked.id, error), kCatalogOk);

  // Well formed but never stored, so it must look the same from outside as a revoked token.
  const std::string unknown = NewShareLinkToken();
  const std::string gone = linked.Get("/s/" + revoked.token).body;
  EXPECT_NE(gone.find(kGoneText), std::string::npos) << gone;
  // A real token has 32 characters. These are an unknown one, one character short, one too long,
  // half a token, a path that climbs out, 200 letters and an encoded null byte.
  for (const std::string& token : {unknown, link.token.substr(0, 31), link.token + "0", link.token.substr(0, 16),
                                   std::string("../../velto.mdb"), std::string(200, 'a'), std::string("%00")}) {
    SCOPED_TRACE(token);
    const HttpResponse answer = linked.Get("/s/" + token);
    EXPECT_TRUE(answer.status == 404 || answer.status == 400) << answer.status;
    // A 400 may have a page of its own, so the comparison covers the 404 answers, where a
    // different text would reveal which tokens once existed.
    if (answer.status == 404) {
      EXPECT_EQ(answer.body, gone) << "the same page as for a revoked link";
    }
    EXPECT_EQ(answer.Header("set-cookie"), "");
  }
  // Letter case is part of the token.
  std::string upper = link.token;
  // The cast keeps toupper defined, as it must not be given a negative char value.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A token made of digits alone is its own upper case and would rightly open the link, so that
  // case is passed over.
  if (upper != link.token) {
    EXPECT_EQ(linked.Get("/s/" + upper).body, gone);
  }
}

TEST(ShareLink, ItsPasswordIsAskedOnceAndGuessingIsThrottled) {
  LinkedGallery linked;
  ASSERT_TRUE(linked.gallery.Start());
  const ShareLinkRow link = linked.AddLink("day", "for grandma");

  // A link with a password answers with a form and no cookie instead of a redirect, which is why
  // this test does not use Open.
  const HttpResponse form = linked.Get("/s/" + link.token);
  EXPECT_EQ(form.status, 200);
  EXPECT_NE(form.body.find("type=password"), std::string::npos);
  EXPECT_EQ(form.Header("set-cookie"), "");

  const HttpResponse wrong = linked.PostPassword(link, "for+grandpa");
  EXPECT_EQ(wrong.status, 403);
  EXPECT_NE(wrong.body.find("That is not the password"), std::string::npos);
  EXPECT_EQ(wrong.Header("set-cookie"), "");

  const HttpResponse right = linked.PostPassword(link, "for+grandma");
  ASSERT_EQ(right.status, 302) << right.body;
  EXPECT_EQ(right.Header("location"), "/view/trip/day/");
  const std::string line = right.Header("set-cookie");
  const std::string cookie = line.substr(0, line.find(';'));
  EXPECT_EQ(linked.Get("/view/trip/day/", cookie).status, 200);

  // Wrong passwords of a link count as the guest password's do: after the
  // free attempts even the right one waits.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(linked.PostPassword(link, "guess" + std::to_string(i)).status, 403);
  // The right password is sent on purpose: its refusal can then come only from the throttle.
  const HttpResponse held = linked.PostPassword(link, "for+grandma");
  EXPECT_EQ(held.status, 403);
  EXPECT_NE(held.body.find("Too many wrong passwords"), std::string::npos) << held.body;
  EXPECT_EQ(held.Header("set-cookie"), "");
}

TEST(ShareLink, ALinkWithoutDownloadsShowsPhotosButNotTheirOriginals) {
  LinkedGallery linked;
  ASSERT_TRUE(linked.gallery.Start());
  ShareLinkRow link = linked.AddLink("day");
  // AddLink has no parameter for downloads, so the column is changed in the database before the
  // link is opened.
  Sql(linked.gallery.Home().Path("velto.mdb"),
      "UPDATE t_share_link SET f_download = 0 WHERE f_id = " + std::to_string(link.id));
  const std::string cookie = linked.Open(link);
  EXPECT_EQ(linked.Get("/view/trip/day/beach-day.jpg?size=240", cookie).status, 200);
  EXPECT_EQ(linked.Get("/view/trip/day/", cookie).status, 200);
  // An ordinary link to this folder answers 200 for the original and the ZIP, as kInside lists
  // them; the scaled photo and the page above must stay open.
  EXPECT_EQ(linked.Get("/trip/day/beach-day.jpg", cookie).status, 403);
  EXPECT_EQ(linked.Get("/trip/day/?action=zip", cookie).status, 403);
}

TEST(ShareLink, TheOwnerSharesAFolderFromTheViewInOneStep) {
  LinkedGallery linked;
  ASSERT_TRUE(linked.gallery.Start());
  EXPECT_NE(linked.Get("/view/trip/day/", "", "127.0.0.1").body.find("Share this album"), std::string::npos);
  // This is what the owner's page sends: Host with the port, and the browser's word that the
  // request came from the same site. "confirm=yes" is 11 bytes, matching the Content-Length.
  const std::string post = "POST /view/trip/day/?action=share HTTP/1.1\r\nHost: 127.0.0.1:" +
                           std::to_string(linked.gallery.Port()) + "\r\nSec-Fetch-Site: same-origin\r\nContent-Length: 11\r\n\r\nconfirm=yes";
  // Not from another machine, nor from another site's page here.
  EXPECT_EQ(linked.gallery.Exchange(post, kRemote)->status, 403);
  std::string crossSite = post;
  // Replaces the 11 characters of "same-origin". The request still comes from this computer, so
  // the header alone must be enough to refuse it.
  crossSite.replace(crossSite.find("same-origin"), 11, "cross-site");
  EXPECT_EQ(linked.gallery.Exchange(crossSite, "127.0.0.1")->status, 403);
  std::vector<ShareLinkRow> links;
  std::string error;
  // Neither refused request may have left a link behind.
  EXPECT_EQ(linked.Catalog().ListShareLinks(links, error), kNothingFound);

  const HttpResponse made = linked.gallery.Exchange(post, "127.0.0.1").value_or(HttpResponse{});
  ASSERT_EQ(made.status, 200) << made.body;
  const std::size_t at = made.body.find("/s/");
  ASSERT_NE(at, std::string::npos) << made.body;
  ShareLinkRow link;
  // Skips the three characters of "/s/" and takes the 32 of the token. Token and path are all that
  // Open reads from the row.
  link.token = made.body.substr(at + 3, 32);
  link.path = "day";
  EXPECT_NE(made.body.find("http://" + std::string(GalleryServer::kHostAddress) + ":" +
                           std::to_string(linked.gallery.Port()) + "/s/" + link.token),
            std::string::npos);
  ASSERT_EQ(linked.Catalog().ListShareLinks(links, error), kCatalogOk);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].album, "1");
  EXPECT_EQ(links[0].path, "day");
  // A link made in one step gets an end date without being asked for one.
  EXPECT_GT(links[0].expiry, std::time(nullptr));
  const std::string cookie = linked.Open(link);
  EXPECT_EQ(linked.Get("/view/trip/day/evening/", cookie).status, 200);
  // The holder sees the same folder page without the offer to share it further.
  EXPECT_EQ(linked.Get("/view/trip/day/", cookie).body.find("Share this album"), std::string::npos);

  // The album's own folder as well.
  std::string whole = post;
  // The 15 characters of "/view/trip/day/" give way to the album's own address; the body and its
  // length stay as they were.
  whole.replace(whole.find("/view/trip/day/"), 15, "/view/trip/");
  ASSERT_EQ(linked.gallery.Exchange(whole, "127.0.0.1")->status, 200);
  ASSERT_EQ(linked.Catalog().ListShareLinks(links, error), kCatalogOk);
  // The vector still held one row before the call, so a size of 2 also shows that the list is
  // replaced and not appended to.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[1].path, "");
}

TEST(ShareLink, ItsHolderGetsPhotosWithoutTheirPositionAsAGuestDoes) {
  LinkedGallery linked;
  TestImage photo(300, 200, {90, 60, 30});
  photo.SetExifText("ifd0-Model", "TestCam");
  photo.SetExifText("ifd3-GPSLatitudeRef", "N");
  // EXIF keeps degrees, minutes and seconds as fractions: 576/100 is 5.76 seconds, so the latitude
  // is 37 + 20/60 + 5.76/3600, about 37.3349 north.
  photo.SetExifText("ifd3-GPSLatitude", "37/1 20/1 576/100");
  photo.SetExifText("ifd3-GPSLongitudeRef", "W");
  photo.SetExifText("ifd3-GPSLongitude", "122/1 0/1 324/100");
  ASSERT_TRUE(photo.Save(linked.gallery.Home().Path("albums/trip/day/walk.jpg")));
  const std::string disk = linked.gallery.Home().ReadFile("albums/trip/day/walk.jpg");
  ASSERT_TRUE(linked.gallery.Start());
  const std::string cookie = linked.Open(linked.AddLink("day"));

  const std::string given = linked.Get("/trip/day/walk.jpg", cookie).body;
  // The same size with different content means the position is overwritten in place; removing it
  // or encoding the photo anew would normally change the length.
  EXPECT_EQ(given.size(), disk.size());
  EXPECT_NE(given, disk) << "the position's bytes are blanked";
  EXPECT_NE(given.find("TestCam"), std::string::npos) << "the rest of the metadata stays";
  EXPECT_EQ(linked.Get("/trip/day/walk.jpg", "", "127.0.0.1").body, disk) << "this computer gets the file";
  const std::string details = linked.Get("/view/trip/day/walk.jpg?get=details", cookie).body;
  EXPECT_NE(details.find("TestCam"), std::string::npos) << details;
  EXPECT_EQ(details.find("data-key=position"), std::string::npos) << details;
  // Also proves that the photo has a position the details can show, without which the holder's
  // check above would pass for nothing.
  EXPECT_NE(linked.Get("/view/trip/day/walk.jpg?get=details", "", "127.0.0.1").body.find("data-key=position"),
            std::string::npos)
      << "this computer sees it";
}

}  // namespace
}  // namespace velto::test

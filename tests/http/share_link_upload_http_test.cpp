// A share link's guests add photos and videos over loopback: each goes
// whole into the link's own folder under a name of its own, or not at all;
// a body streams to disk with flat memory; what is no photo by its bytes,
// what passes a cap, and what a link may not add are refused with nothing
// stored.

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/Catalog.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/Site.h"
#include "platform/Settings.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

constexpr const char* kRemote = GalleryServer::kRemoteAddress;
constexpr const char* kAdded = "albums/trip/day/From Grandma";

// The album "trip" with the shared folder "day", a link to it that may
// add photos, and its holder's cookie.
struct UploadGallery {
  GalleryServer gallery;
  ShareLinkRow link;
  std::string cookie;
  std::string jpeg;

  explicit UploadGallery(bool mayAdd = true) {
    EXPECT_TRUE(StartImageLibrary("velto-test"));
    const TempDir& home = gallery.Home();
    home.MakeDir("albums/trip/day/evening");
    TestImage photo(120, 80, {30, 140, 200});
    EXPECT_TRUE(photo.Save(home.Path("made.jpg")));
    jpeg = home.ReadFile("made.jpg");
    gallery.SetAlbums({{"trip", home.Path("albums/trip")}});
    MakeEmptyCatalogue(home.Path("velto.mdb"));
    EXPECT_TRUE(gallery.Start());
    link.token = NewShareLinkToken();
    link.label = "Grandma";
    link.album = "1";
    link.path = "day";
    link.mayAdd = mayAdd;
    std::string error;
    EXPECT_EQ(gallery.Site().catalog.AddShareLink(link, error), kCatalogOk) << error;
    cookie = OpenLink(link);
  }

  std::string OpenLink(const ShareLinkRow& which) {
    HttpResponse opened =
        gallery.Exchange("GET /s/" + which.token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", kRemote).value_or(HttpResponse{});
    const std::string line = opened.Header("set-cookie");
    return line.substr(0, line.find(';'));
  }

  static std::string Head(const std::string& folder, const std::string& name, std::size_t length,
                          const std::string& cookie, const std::string& marks = "Sec-Fetch-Site: same-origin\r\n") {
    return "POST /view/trip/" + folder + "?action=add&name=" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + marks +
           (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") +
           "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
  }

  HttpResponse Upload(const std::string& name, const std::string& bytes, const std::string& folder = "day/") {
    return gallery.Exchange(Head(folder, name, bytes.size(), cookie) + bytes, kRemote).value_or(HttpResponse{});
  }

  // Every name in the link's folder, hidden ones too; none when it is not there.
  std::vector<std::string> Added() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gallery.Home().Path(kAdded), ec))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(ShareLinkUpload, APhotoIsStoredWholeUnderItsNameAndATakenNameGetsANumber) {
  UploadGallery up;
  ASSERT_FALSE(up.cookie.empty());
  HttpResponse first = up.Upload("beach.jpg", up.jpeg);
  ASSERT_EQ(first.status, 201) << first.body;
  EXPECT_EQ(first.body, "From Grandma/beach.jpg");
  const std::string other = up.jpeg + "different tail";
  HttpResponse second = up.Upload("beach.jpg", other);
  ASSERT_EQ(second.status, 201) << second.body;
  EXPECT_EQ(second.body, "From Grandma/beach (2).jpg");
  // A name the owner gave a file there already is kept too.
  up.gallery.Home().WriteFile(std::string(kAdded) + "/beach (3).jpg", "the owner's");
  EXPECT_EQ(up.Upload("beach.jpg", up.jpeg).body, "From Grandma/beach (4).jpg");
  // The browser's path and a leading dot do not reach the disk.
  EXPECT_EQ(up.Upload("..%2F..%2Fevil.jpg", up.jpeg).body, "From Grandma/evil.jpg");
  EXPECT_EQ(up.Upload(".hidden.jpg", up.jpeg).body, "From Grandma/hidden.jpg");

  EXPECT_EQ(up.gallery.Home().ReadFile(std::string(kAdded) + "/beach.jpg"), up.jpeg);
  EXPECT_EQ(up.gallery.Home().ReadFile(std::string(kAdded) + "/beach (2).jpg"), other);
  EXPECT_EQ(up.gallery.Home().ReadFile(std::string(kAdded) + "/beach (3).jpg"), "the owner's");
  EXPECT_EQ(up.Added(), (std::vector<std::string>{"beach (2).jpg", "beach (3).jpg", "beach (4).jpg", "beach.jpg",
                                                  "evil.jpg", "hidden.jpg"}));
  EXPECT_FALSE(std::filesystem::exists(up.gallery.Home().Path("albums/evil.jpg")));

  // The owner sees them at once, and so does the guest, in the folder's tree.
  const std::string grid =
      up.gallery.Exchange("GET /view/trip/day/From%20Grandma/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").value_or(HttpResponse{}).body;
  EXPECT_NE(grid.find("beach (2).jpg"), std::string::npos) << grid.substr(grid.find("<main"));
  EXPECT_EQ(up.gallery
                .Exchange("GET /view/trip/day/From%20Grandma/beach.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " +
                              up.cookie + "\r\n\r\n",
                          kRemote)
                ->status,
            200);
}

TEST(ShareLinkUpload, WhatIsRefusedSaysWhyAndStoresNothing) {
  UploadGallery up;
  UploadGallery viewOnly(false);
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>";
  struct Case {
    const char* name;
    std::string request;
    int status;
  } cases[] = {
      {"bytes that are no photo", UploadGallery::Head("day/", "x.jpg", svg.size(), up.cookie) + svg, 415},
      {"a program named as a photo", UploadGallery::Head("day/", "x.jpg", 6, up.cookie) + std::string("MZ\x90\0\3\0", 6), 415},
      {"a photo named as no photo", UploadGallery::Head("day/", "x.html", up.jpeg.size(), up.cookie) + up.jpeg, 415},
      {"no name", UploadGallery::Head("day/", "", up.jpeg.size(), up.cookie) + up.jpeg, 415},
      {"a sub-folder", UploadGallery::Head("day/evening/", "x.jpg", up.jpeg.size(), up.cookie) + up.jpeg, 403},
      {"the folder above", UploadGallery::Head("", "x.jpg", up.jpeg.size(), up.cookie) + up.jpeg, 403},
      {"no link", UploadGallery::Head("day/", "x.jpg", up.jpeg.size(), "") + up.jpeg, 403},
      {"from another site's page",
       UploadGallery::Head("day/", "x.jpg", up.jpeg.size(), up.cookie, "Origin: http://elsewhere.example\r\n") + up.jpeg,
       403},
      {"with nothing saying whose page", UploadGallery::Head("day/", "x.jpg", up.jpeg.size(), up.cookie, "") + up.jpeg,
       403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse answer = up.gallery.Exchange(c.request, kRemote).value_or(HttpResponse{});
    EXPECT_EQ(answer.status, c.status) << answer.body;
  }
  // A link that may not add.
  HttpResponse refused = viewOnly.Upload("x.jpg", viewOnly.jpeg);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(up.gallery.Exchange(UploadGallery::Head("day/", "x.jpg", 3, viewOnly.cookie) + "abc", kRemote)->status, 403)
      << "another gallery's link";
  EXPECT_TRUE(up.Added().empty()) << up.Added().front();
  EXPECT_TRUE(viewOnly.Added().empty());

  // Revoked: the next upload is refused.
  std::string error;
  ASSERT_EQ(up.gallery.Site().catalog.RevokeShareLink(up.link.id, error), kCatalogOk);
  EXPECT_EQ(up.Upload("late.jpg", up.jpeg).status, 403);
  EXPECT_TRUE(up.Added().empty());
}

TEST(ShareLinkUpload, TheCapsPerFileAndPerLinkHold) {
  UploadGallery up;
  ASSERT_TRUE(CSettings(up.gallery.Config()).SetUploadLimitsMB(1, 2));
  std::string big = up.jpeg;
  big.resize(900 * 1024, 'x');

  // Past the file's cap it is refused from its head, the body unsent.
  RawClient::Options options;
  options.localAddress = kRemote;
  RawClient client(options);
  ASSERT_TRUE(client.Connect(up.gallery.Port()));
  ASSERT_TRUE(client.Send(UploadGallery::Head("day/", "huge.jpg", 1024 * 1024 + 1, up.cookie)));
  std::optional<HttpResponse> early = client.ReadResponse();
  ASSERT_TRUE(early);
  EXPECT_EQ(early->status, 413);
  EXPECT_EQ(early->body, "A file may be at most 1 MB.");

  EXPECT_EQ(up.Upload("one.jpg", big).status, 201);
  EXPECT_EQ(up.Upload("two.jpg", big).status, 201);
  // A file that is refused for its bytes counts for nothing.
  EXPECT_EQ(up.Upload("three.jpg", std::string(100, 'x')).status, 415);
  HttpResponse full = up.Upload("three.jpg", big);
  EXPECT_EQ(full.status, 413);
  EXPECT_EQ(full.body, "This link has no room for more photos.");
  EXPECT_EQ(up.Added(), (std::vector<std::string>{"one.jpg", "two.jpg"}));
  EXPECT_EQ(Sql(up.gallery.Home().Path("velto.mdb"), "SELECT f_added_bytes FROM t_share_link"),
            std::vector<std::string>{std::to_string(2 * big.size())});
}

// The start of an MP4 whose last box is free space: a file players open,
// and as long as the test asks.
std::string Mp4Start(std::uint32_t freeBytes) {
  std::string box;
  auto put32 = [&box](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) box += static_cast<char>((v >> shift) & 0xff);
  };
  put32(24);
  box += "ftypisom";
  put32(512);
  box += "isomiso2";
  put32(freeBytes + 8);
  box += "free";
  return box;
}

// A pattern that no two pieces share, so a piece lost or moved shows;
// written over one buffer, so the test itself allocates nothing a piece.
void FillPiece(std::string& piece, std::size_t index) {
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>((index * 131 + i * 7 + (i >> 11)) & 0xff);
}

std::string Piece(std::size_t index, std::size_t size) {
  std::string piece(size, '\0');
  FillPiece(piece, index);
  return piece;
}

TEST(ShareLinkUpload, A300MegabyteVideoStreamsToDiskWithFlatMemoryAndArrivesWhole) {
  UploadGallery up;
  ASSERT_TRUE(CSettings(up.gallery.Config()).SetUploadLimitsMB(400, 1000));
  constexpr std::size_t kPiece = 1024 * 1024;
  constexpr std::size_t kPieces = 300;
  const std::string start = Mp4Start(static_cast<std::uint32_t>(kPiece * kPieces));
  const std::size_t length = start.size() + kPiece * kPieces;

  RawClient::Options options;
  options.localAddress = kRemote;
  options.timeoutMs = 120000;
  RawClient client(options);
  ASSERT_TRUE(client.Connect(up.gallery.Port()));
  ASSERT_TRUE(client.Send(UploadGallery::Head("day/", "holiday.mp4", length, up.cookie) + start));
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(start.data()), static_cast<uInt>(start.size()));
  const long long before = ResidentBytes();
  long long most = before;
  std::string piece(kPiece, '\0');
  for (std::size_t i = 0; i < kPieces; ++i) {
    FillPiece(piece, i);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
    ASSERT_TRUE(client.Send(piece)) << "piece " << i;
    if (i % 10 == 0) most = std::max(most, ResidentBytes());
  }
  std::optional<HttpResponse> answer = client.ReadResponse();
  most = std::max(most, ResidentBytes());
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 201) << answer->body;
  EXPECT_EQ(answer->body, "From Grandma/holiday.mp4");
  // The server and this client share the process: both held a piece or
  // two at a time, never the file.
  EXPECT_LT(most - before, 48LL * 1024 * 1024) << "resident memory grew from " << before << " to " << most;

  const std::string stored = up.gallery.Home().Path(std::string(kAdded) + "/holiday.mp4");
  ASSERT_EQ(std::filesystem::file_size(stored), length);
  std::FILE* file = std::fopen(stored.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  uLong read = crc32(0L, Z_NULL, 0);
  std::vector<char> buffer(kPiece);
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
    read = crc32(read, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
  std::fclose(file);
  EXPECT_EQ(read, crc);
  EXPECT_EQ(up.Added(), std::vector<std::string>{"holiday.mp4"});
}

TEST(ShareLinkUpload, AConnectionCutHalfWayLeavesNothing) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    UploadGallery up;
    const std::string start = Mp4Start(64 * 1024 * 1024);
    RawClient::Options options;
    options.localAddress = kRemote;
    RawClient client(options);
    ASSERT_TRUE(client.Connect(up.gallery.Port()));
    ASSERT_TRUE(client.Send(UploadGallery::Head("day/", "cut.mp4", start.size() + 64 * 1024 * 1024, up.cookie) + start));
    for (std::size_t i = 0; i < 16; ++i) ASSERT_TRUE(client.Send(Piece(i, 1024 * 1024)));
    // The body is on its way to disk under its hidden name...
    ASSERT_TRUE(WaitUntil([&] { return !up.Added().empty(); }));
    ASSERT_EQ(up.Added().size(), 1u);
    EXPECT_TRUE(up.Added().front().starts_with(".upload-")) << up.Added().front();
    // ...and gone once the connection is.
    if (reset) client.CloseWithReset();
    else client.Close();
    EXPECT_TRUE(WaitUntil([&] { return up.Added().empty(); }));
    EXPECT_EQ(Sql(up.gallery.Home().Path("velto.mdb"), "SELECT f_added_bytes FROM t_share_link"),
              std::vector<std::string>{"0"});
  }
}

}  // namespace
}  // namespace velto::test

// The view's map over loopback, on photos whose EXIF says where they were
// taken: their positions as data, rounded, from the media index the warmer
// fills; a cluster's box answered with its photos, newest first; nothing
// of it for a guest while other machines may not see positions, and only
// the folder's tree for a share link's holder; the shipped map library and
// land outlines served, and the page's policy naming the tile server alone.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/Catalog.h"
#include "catalogue/MediaIndex.h"
#include "gallery/Site.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/thumbnails/ThumbnailWarmer.h"
#include "platform/Settings.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/QuickWarmer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRemote = GalleryServer::kRemoteAddress;
constexpr const char* kWorld = "-90000000,-180000000,90000000,180000000";

struct Placed {
  const char* file;  // below albums/
  const char* taken;
  const char* latitudeRef;
  const char* latitude;
  const char* longitudeRef;
  const char* longitude;
};

// Two near each other in two albums, one far south, one of many decimals
// just west of Greenwich; and one photo that says nothing of where.
const Placed kPlaced[] = {
    {"trip/paris.jpg", "2021:06:01 12:00:00", "N", "48/1 30/1 0/1", "E", "2/1 15/1 0/1"},
    {"trip/day/sydney.jpg", "2022:01:01 12:00:00", "S", "33/1 52/1 12/1", "E", "151/1 12/1 36/1"},
    {"trip/day/fine.jpg", "2023:03:03 12:00:00", "N", "10/1 0/1 1250/10000", "W", "0/1 0/1 18/10"},
    {"home/garden.jpg", "2020:05:05 12:00:00", "N", "48/1 30/1 0/1", "E", "2/1 15/1 36/10"},
};
// As the page is sent them: millionths of a degree, no trailing zeros.
const std::set<std::string> kAllPositions = {"48.5,2.25", "-33.87,151.21", "10.000035,-0.0005", "48.5,2.251"};

// The pairs of a positions answer, each "latitude,longitude" as written.
std::set<std::string> PairsOf(const std::string& json) {
  std::set<std::string> pairs;
  const std::string start = "{\"positions\":[";
  if (!json.starts_with(start) || !json.ends_with("]}")) return {"not a positions answer: " + json.substr(0, 80)};
  const std::string list = json.substr(start.size(), json.size() - start.size() - 2);
  std::vector<std::string> numbers;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    numbers.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) pairs.insert(numbers[i] + "," + numbers[i + 1]);
  if (numbers.size() % 2) pairs.insert("odd count");
  return pairs;
}

// The photo addresses of a grid, in order.
std::vector<std::string> TilesOf(const std::string& page) {
  std::vector<std::string> tiles;
  const std::string mark = "class=\"tile photo\"";
  for (std::size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1)) {
    const std::size_t href = page.find("href=\"", at);
    if (href == std::string::npos) break;
    tiles.push_back(page.substr(href + 6, page.find('"', href + 6) - href - 6));
  }
  return tiles;
}

class ViewMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartImageLibrary("velto-test"));
    const TempDir& home = m_gallery.Home();
    MakeEmptyCatalogue(home.Path("velto.mdb"));
    home.MakeDir("albums/trip/day");
    home.MakeDir("albums/home");
    for (const Placed& p : kPlaced) {
      TestImage image(64, 48, {90, 160, 60});
      image.SetExifText("ifd2-DateTimeOriginal", p.taken);
      image.SetExifText("ifd3-GPSLatitudeRef", p.latitudeRef);
      image.SetExifText("ifd3-GPSLatitude", p.latitude);
      image.SetExifText("ifd3-GPSLongitudeRef", p.longitudeRef);
      image.SetExifText("ifd3-GPSLongitude", p.longitude);
      ASSERT_TRUE(image.Save(home.Path(std::string("albums/") + p.file))) << p.file;
    }
    TestImage plain(64, 48, {10, 20, 30});
    ASSERT_TRUE(plain.Save(home.Path("albums/trip/plain.jpg")));
    m_gallery.SetAlbums({{"trip", home.Path("albums/trip")}, {"home", home.Path("albums/home")}});
    ASSERT_TRUE(m_gallery.Start());
    m_warmer = QuickWarmer(m_gallery.Site());
    ASSERT_TRUE(m_warmer->Start());
    ASSERT_TRUE(WaitUntil([&] { return Indexed("1") == 3 && Indexed("2") == 1; }, 60s)) << "the walk fills the index";
  }

  std::size_t Indexed(const std::string& album) {
    std::vector<MediaPosition> positions;
    m_gallery.Site().media->Positions({album, ""}, positions);
    return positions.size();
  }
  HttpResponse Get(const std::string& target, const std::string& from = "127.0.0.1", const std::string& cookie = "") {
    std::string head = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!cookie.empty()) head += "Cookie: " + cookie + "\r\n";
    return m_gallery.Exchange(head + "Connection: close\r\n\r\n", from).value_or(HttpResponse{});
  }
  CSettings Settings() { return CSettings(m_gallery.Config()); }
  // A share link's cookie for the folder "day" of the album "trip".
  std::string LinkCookie() {
    ShareLinkRow link;
    link.token = NewShareLinkToken();
    link.label = "Grandma";
    link.album = "1";
    link.path = "day";
    std::string error;
    EXPECT_EQ(m_gallery.Site().catalog.AddShareLink(link, error), kCatalogOk) << error;
    const HttpResponse opened = Get("/s/" + link.token, kRemote);
    EXPECT_EQ(opened.status, 302);
    const std::string line = opened.Header("set-cookie");
    return line.substr(0, line.find(';'));
  }

  GalleryServer m_gallery;
  std::unique_ptr<CThumbnailWarmer> m_warmer;
};

TEST_F(ViewMapTest, ThePositionsComeAsRoundedPairsFromTheIndex) {
  const HttpResponse answer = Get("/view/map?get=positions");
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.Header("content-type").substr(0, 16), "application/json");
  EXPECT_EQ(PairsOf(answer.body), kAllPositions);

  // Read from the catalogue, not the disk: a photo gone from the disk
  // stays until the index hears of it, and then leaves the data.
  std::filesystem::remove(m_gallery.Home().Path("albums/home/garden.jpg"));
  ASSERT_TRUE(WaitUntil([&] { return Indexed("2") == 0; }, 30s));
  std::set<std::string> left = kAllPositions;
  left.erase("48.5,2.251");
  EXPECT_EQ(PairsOf(Get("/view/map?get=positions").body), left);
}

TEST_F(ViewMapTest, AClustersBoxOpensItsPhotosNewestFirst) {
  struct Case {
    const char* box;
    std::vector<std::string> tiles;
  };
  const Case cases[] = {
      {"48500000,2250000,48500000,2250000", {"/view/trip/paris.jpg"}},  // a point, bounds included
      {"48400000,2200000,48600000,2300000", {"/view/trip/paris.jpg", "/view/home/garden.jpg"}},
      {"48500001,2250000,48600000,2300000", {}},                     // a millionth north of both
      {"10000035,-500,10000035,-500", {"/view/trip/day/fine.jpg"}},  // 10.0000347: rounded, not cut
      {"10000034,-500,10000034,-500", {}},
      {kWorld,
       {"/view/trip/day/fine.jpg", "/view/trip/day/sydney.jpg", "/view/trip/paris.jpg", "/view/home/garden.jpg"}},
  };
  for (const Case& c : cases) {
    const HttpResponse answer = Get(std::string("/view/map?box=") + c.box);
    ASSERT_EQ(answer.status, 200) << c.box;
    EXPECT_EQ(TilesOf(answer.body), c.tiles) << c.box;
    EXPECT_NE(answer.body.find(c.tiles.empty() ? "No photos here"
                                               : std::to_string(c.tiles.size()) +
                                                     (c.tiles.size() == 1 ? " photo here" : " photos here")),
              std::string::npos)
        << c.box;
  }
  for (const char* bad : {"1,2,3", "3,0,1,0", "0,3,0,1", "a,b,c,d", "0,0,0,0,0", "0,0,0,0,", "-90000001,0,0,0",
                          "0,0,0,180000001", " 0,0,0,0", ""}) {
    EXPECT_EQ(Get(std::string("/view/map?box=") + bad).status, 400) << bad;
  }
}

TEST_F(ViewMapTest, AGuestSeesNoPositionUntilOtherMachinesMay) {
  m_gallery.SetWebShare(1);
  const std::string addresses[] = {"/view/map", "/view/map?get=positions", std::string("/view/map?box=") + kWorld};
  for (const std::string& address : addresses) {
    const HttpResponse refused = Get(address, kRemote);
    EXPECT_EQ(refused.status, 403) << address;
    for (const char* told : {"48.5", "151.21", "paris.jpg", "sydney.jpg"})
      EXPECT_EQ(refused.body.find(told), std::string::npos) << address << " tells " << told;
  }
  EXPECT_EQ(Get("/view/", kRemote).body.find("href=\"/view/map\""), std::string::npos);
  EXPECT_NE(Get("/view/").body.find("href=\"/view/map\""), std::string::npos) << "this computer always";
  EXPECT_EQ(Get("/view/map?get=positions").status, 200);

  ASSERT_TRUE(Settings().SetRemoteSeesPosition(true).written);
  EXPECT_NE(Get("/view/", kRemote).body.find("href=\"/view/map\""), std::string::npos);
  EXPECT_EQ(Get("/view/map", kRemote).status, 200);
  EXPECT_EQ(PairsOf(Get("/view/map?get=positions", kRemote).body), kAllPositions);
  EXPECT_EQ(TilesOf(Get(std::string("/view/map?box=") + kWorld, kRemote).body).size(), 4u);
}

TEST_F(ViewMapTest, ALinksHolderSeesOnlyTheFoldersTree) {
  // Web Share stays off: the link is the only door.
  ASSERT_TRUE(Settings().SetRemoteSeesPosition(true).written);
  const std::string cookie = LinkCookie();
  EXPECT_EQ(PairsOf(Get("/view/map?get=positions", kRemote, cookie).body),
            (std::set<std::string>{"-33.87,151.21", "10.000035,-0.0005"}));
  EXPECT_EQ(TilesOf(Get(std::string("/view/map?box=") + kWorld, kRemote, cookie).body),
            (std::vector<std::string>{"/view/trip/day/fine.jpg", "/view/trip/day/sydney.jpg"}));
  EXPECT_EQ(TilesOf(Get("/view/map?box=48400000,2200000,48600000,2300000", kRemote, cookie).body).size(), 0u);
  EXPECT_EQ(Get("/view/map?get=positions", kRemote).status, 403) << "without the link";

  ASSERT_TRUE(Settings().SetRemoteSeesPosition(false).written);
  EXPECT_EQ(Get("/view/map?get=positions", kRemote, cookie).status, 403);
}

TEST_F(ViewMapTest, TheShippedLibraryAndLandAreServedAndThePolicyNamesOnlyTheTileServer) {
  // The program folder's web root, as the build laid it out.
  const char* program = std::getenv("VELTO_PROGRAM_DIR");
  ASSERT_NE(program, nullptr);
  std::filesystem::copy(std::string(program) + "/templates/map", m_gallery.WebRoot() + "/map",
                        std::filesystem::copy_options::recursive);
  struct Asset {
    const char* address;
    const char* holds;
  };
  const Asset assets[] = {
      {"/map/leaflet.js", "Leaflet 1.9.4"},
      {"/map/leaflet.css", ".leaflet-container"},
      {"/map/land.json", "\"FeatureCollection\""},
      {"/map/LICENSE-leaflet.txt", "BSD 2-Clause"},
      {"/map/LICENSE-world-atlas.txt", "Permission to use"},
      {"/map/NATURAL-EARTH.txt", "public domain"},
      {"/view/map?asset=js", "/view/map?get=positions"},
      {"/view/map?asset=css", "#map"},
  };
  for (const Asset& asset : assets) {
    const HttpResponse answer = Get(asset.address);
    EXPECT_EQ(answer.status, 200) << asset.address;
    EXPECT_NE(answer.body.find(asset.holds), std::string::npos) << asset.address;
  }
  // The land reaches from one side of the world to the other, Antarctica
  // to Greenland's north.
  const std::string land = Get("/map/land.json").body;
  for (const char* point : {"[-180,-84.714]", "[180,70.832]", ",83.107]"})
    EXPECT_NE(land.find(point), std::string::npos) << point;

  const HttpResponse offline = Get("/view/map");
  ASSERT_EQ(offline.status, 200);
  EXPECT_EQ(offline.Header("content-security-policy"), "img-src 'self' data: blob:; connect-src 'self'");
  EXPECT_NE(offline.body.find("data-tiles=\"\""), std::string::npos);
  EXPECT_NE(offline.body.find("src=\"/map/leaflet.js\""), std::string::npos);

  struct Tiles {
    const char* setting;
    const char* source;  // in the policy; empty when the setting is refused
  };
  const Tiles tiles[] = {
      {"https://tile.example/{z}/{x}/{y}.png", "https://tile.example"},
      {"http://127.0.0.1:8080/t/{z}/{x}/{y}.png", "http://127.0.0.1:8080"},
      {"https://{s}.tile.example/{z}/{x}/{y}.png", "https://*.tile.example"},
      {"javascript:alert(1)//{z}", ""},
  };
  for (const Tiles& t : tiles) {
    ASSERT_TRUE(Settings().SetMapTiles(t.setting));
    const HttpResponse page = Get("/view/map");
    const std::string policy = page.Header("content-security-policy");
    if (*t.source) {
      EXPECT_EQ(policy, std::string("img-src 'self' data: blob: ") + t.source + "; connect-src 'self'") << t.setting;
      EXPECT_NE(page.body.find(std::string("data-tiles=\"") + t.setting + "\""), std::string::npos) << t.setting;
    } else {
      EXPECT_EQ(policy, "img-src 'self' data: blob:; connect-src 'self'") << t.setting;
      EXPECT_NE(page.body.find("data-tiles=\"\""), std::string::npos) << t.setting;
    }
  }

  // An asset the map has not is answered without the catalogue.
  EXPECT_EQ(Get("/view/map?asset=manifest").status, 404);

  // A link's holder gets the map's code too.
  ASSERT_TRUE(Settings().SetRemoteSeesPosition(true).written);
  const std::string cookie = LinkCookie();
  for (const char* address : {"/map/leaflet.js", "/map/land.json", "/view/map", "/view/map?asset=js"})
    EXPECT_EQ(Get(address, kRemote, cookie).status, 200) << address;
}

}  // namespace
}  // namespace velto::test

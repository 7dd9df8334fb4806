// A request must name this computer in its Host: a site whose name an
// attacker rebinds to 127.0.0.1 reaches the server with its own name there,
// and gets the Forbidden page instead of any album data, from a browser on
// this computer as from any other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/Site.h"
#include "gallery/Templates.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

class HostRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TempDir& home = m_gallery.Home();
    home.MakeDir("albums/trip");
    TestImage photo(640, 480, {30, 120, 200});
    ASSERT_TRUE(photo.Save(home.Path("albums/trip/harbour.jpg")));
    home.WriteFile("templates/images/err_info.gif", "GIF89a info");
    m_gallery.SetAlbums({{"trip", home.Path("albums/trip")}});
    m_gallery.Site().ownAddresses = {"192.0.2.7", "fe80::1"};
    ASSERT_TRUE(m_gallery.Start());
    ASSERT_TRUE(LoadTemplate(170, m_forbidden));
  }

  // host: the Host header's value; nothing sends none.
  HttpResponse Get(const std::string& target, const std::optional<std::string>& host,
                   const char* from = "127.0.0.1") {
    std::string request = "GET " + target + " HTTP/1.1\r\n";
    if (host) request += "Host: " + *host + "\r\n";
    return m_gallery.Exchange(request + "\r\n", from).value_or(HttpResponse{});
  }

  std::string Port() const { return std::to_string(m_gallery.Port()); }

  // Album pages, an original, a photo's details (with its position), the
  // search, a folder's ZIP, the view's sized photos.
  const std::vector<std::string> m_reads = {
      "/",
      "/folder.htm",
      "/trip",
      "/trip?action=lt",
      "/trip/harbour.jpg",
      "/trip/harbour.jpg?action=ht",
      "/trip?action=zip",
      "/view/",
      "/view/trip",
      "/view/trip/harbour.jpg",
      "/view/trip/harbour.jpg?get=details",
      "/view/trip/harbour.jpg?size=1",
      "/view/trip/harbour.jpg?fit=800",
      "/view/search?q=harbour",
  };

  GalleryServer m_gallery;
  std::string m_forbidden;
};

TEST_F(HostRuleTest, AForeignHostGetsNoAlbumData) {
  m_gallery.SetWebShare(1);
  const std::vector<std::string> foreign = {
      "rebind.attacker.example:" + Port(),
      "rebind.attacker.example",
      "REBIND.Attacker.Example:" + Port(),
      "127.0.0.1.attacker.example:" + Port(),
      "localhost.attacker.example",
      std::string(GalleryServer::kComputerName) + ".attacker.example",
      std::string(GalleryServer::kComputerName) + "x.local",
      "127.0.0.1x",
      "[::2]:" + Port(),
      "198.51.100.9:" + Port(),
  };
  for (const char* from : {"127.0.0.1", GalleryServer::kRemoteAddress}) {
    for (const std::string& host : foreign) {
      for (const std::string& target : m_reads) {
        SCOPED_TRACE(target + " Host " + host + " from " + from);
        HttpResponse r = Get(target, host, from);
        EXPECT_EQ(r.status, 403);
        EXPECT_EQ(r.body, m_forbidden);
      }
    }
  }
  // The Forbidden page's own picture still shows on it.
  EXPECT_EQ(Get("/images/err_info.gif", "rebind.attacker.example").body, "GIF89a info");
}

TEST_F(HostRuleTest, AForeignHostCannotPostEither) {
  const std::string host = "rebind.attacker.example:" + Port();
  auto r = m_gallery.Exchange("POST /trip/harbour.jpg?action=tag HTTP/1.1\r\nHost: " + host +
                              "\r\nSec-Fetch-Site: same-origin\r\nContent-Length: 5\r\n\r\ntag=x");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  auto head = m_gallery.Exchange("HEAD /trip/harbour.jpg HTTP/1.1\r\nHost: " + host + "\r\n\r\n", "127.0.0.1", true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 403);
}

TEST_F(HostRuleTest, EveryNameOfThisComputerIsAnsweredAsWithoutHost) {
  const std::string name = GalleryServer::kComputerName;
  const std::vector<std::string> own = {
      "localhost", "LocalHost", "localhost.", "127.0.0.1", "127.0.0.2", "127.200.3.4",
      "[::1]", GalleryServer::kHostAddress, "192.0.2.7", "[fe80::1]", "[FE80::1]",
      name, "VELTO-TEST-BOX", name + ".local", name + ".LOCAL", name + ".local.",
  };
  // A request without Host (HTTP/1.0) is answered as it always was: the
  // measure of what each name must get.
  std::vector<HttpResponse> baseline;
  for (const std::string& target : m_reads) {
    baseline.push_back(Get(target, std::nullopt));
    EXPECT_NE(baseline.back().status, 403) << target;
  }
  auto old = m_gallery.Exchange("GET /trip/harbour.jpg HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->status, 200);
  for (const std::string& host : own) {
    for (const std::string& authority : {host, host + ":" + Port(), host + ":91"}) {
      for (std::size_t i = 0; i < m_reads.size(); ++i) {
        SCOPED_TRACE(m_reads[i] + " Host " + authority);
        HttpResponse r = Get(m_reads[i], authority);
        EXPECT_EQ(r.status, baseline[i].status);
        EXPECT_EQ(r.Header("content-length"), baseline[i].Header("content-length"));
      }
    }
  }
}

}  // namespace
}  // namespace velto::test

#pragma once
// The real dispatcher behind a real server on 127.0.0.1, port 0, in a
// temporary home laid out like an installed copy: web root "templates/",
// "thumbnail/", an empty MIME registry of its own, and a settings file.
//
//   velto::test::GalleryServer gallery;
//   gallery.Home().WriteFile("templates/style.css", "body{}");
//   gallery.SetAlbums({{"trip", gallery.Home().MakeDir("albums/trip")}});
//   ASSERT_TRUE(gallery.Start());
//   auto r = gallery.Exchange("GET /style.css HTTP/1.1\r\n\r\n", "127.0.0.2");
//
// Guests sign in against home/guests.dat; the site's log lines are kept
// for LogLines(), the engine's go to its own server log in home/Log (when
// the test makes that folder; Server().Log().Flush() writes them out).
//
// The catalogue is the file velto.mdb in the home, opened on first use, so a
// test that stores tags makes it before its first request.
//
// The computer's own address is kHostAddress, so a client from 127.0.0.2
// is remote and one from 127.0.0.1 or kHostAddress is local. Each server
// answers from its own home, so several may run at once; the MIME registry
// is process-wide. Tests that use it link velto_site, velto_http and velto_server
// (tests/http and tests/site do).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/ServerLimits.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"

namespace velto {
class CConfigFile;
class CWebServer;
struct CSite;
}  // namespace velto

namespace velto::test {

class GalleryServer {
 public:
  static constexpr const char* kHostAddress = "127.0.0.3";
  static constexpr const char* kRemoteAddress = "127.0.0.2";
  static constexpr const char* kComputerName = "velto-test-box";

  GalleryServer();
  ~GalleryServer();
  GalleryServer(const GalleryServer&) = delete;
  GalleryServer& operator=(const GalleryServer&) = delete;

  const TempDir& Home() const;
  std::string WebRoot() const;
  CConfigFile& Config();
  // The site the dispatcher answers from; it counts the requests in flight
  // (site.activity), for work that gives way to them.
  CSite& Site();
  CWebServer& Server();
  // The lines the site gave the log (sign-in refusals), in order.
  std::vector<std::string> LogLines() const;

  // Replaces the album list cache: (alias, folder) in order.
  void SetAlbums(const std::vector<std::pair<std::string, std::string>>& albums);
  void SetWebShare(int value);
  // Connection caps and the head deadline; before Start.
  void SetLimits(const ServerLimits& limits);

  bool Start();
  int Port() const;

  // One request on a fresh connection from the given address; the answer
  // is read by its Content-Length (none for a HEAD answer).
  std::optional<HttpResponse> Exchange(std::string_view request, const std::string& from = "127.0.0.1",
                                       bool headRequest = false);
  // One request on a fresh connection; everything the server sends until it
  // closes. For answers without a length (folders), with "Connection: close".
  std::string ExchangeUntilClose(std::string_view request, const std::string& from = "127.0.0.1");

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
};

}  // namespace velto::test

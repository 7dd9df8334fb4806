/*
 * Runs a whole gallery server inside the test process, on a temporary home folder and a loopback
 * port. The constructor wires the stores into the site, tests then adjust settings, albums or
 * files, and Start opens the port. Exchange and ExchangeUntilClose each make a new client
 * connection, so they need a started server. Log lines from the site and the raw helper meet in
 * one list behind one mutex.
 */
#include "tests/support/GalleryServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "catalogue/MediaIndex.h"
#include "gallery/FolderListings.h"
#include "gallery/RequestActivity.h"
#include "gallery/Site.h"
#include "gallery/access/GuestSessions.h"
#include "gallery/access/SignInThrottle.h"
#include "gallery/finding/NameIndex.h"
#include "gallery/media/RawPreview.h"
#include "gallery/view/TakenDates.h"
#include "platform/ConfigFile.h"
#include "server/WebServer.h"
#include "site/Dispatcher.h"
#include "site/MimeTable.h"

namespace velto::test {

namespace {

// Copies text into a fixed-size record field. At most N - 1 characters fit and the rest is cut, so
// the last byte stays zero: a field of 8 holds 7 characters.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::strncpy(field, text.c_str(), N - 1);
}

}  // namespace

// The order of the members matters. Each is built from those above it: home comes first because
// later members take paths in it, and the server last because it needs the dispatcher and the log.
// Destruction runs in reverse, so the folder outlives everything that uses it.
struct GalleryServer::Parts {
  TempDir home;
  CConfigFile config;
  CCatalog catalog;
  CAlbumListCache albums;
  CGuestSessions guests{home.Path("guests.dat")};
  CGuestSessions linkSessions{home.Path("links.dat")};
  CSignInThrottle throttle;
  std::mutex logMutex;
  std::vector<std::string> logLines;
  CNameIndex names;
  CMediaIndex media{catalog};
  CFolderListings listings;
  CTakenDates takenDates;
  CRequestActivity activity;
  // The build's raw helper, as the application finds it beside velto-server.
  CRawHelper raw{
      std::string(std::getenv("VELTO_PROGRAM_DIR") ? std::getenv("VELTO_PROGRAM_DIR") : ".") + "/" + kRawHelperName,
      [this](const std::string& line) {
        // The mutex and the list are declared above the helper, so they exist for as long as it
        // can call this.
        std::lock_guard lock(logMutex);
        logLines.push_back(line);
      }};
  CSite site{config, catalog, albums, CSiteFolders::OfHome(home.Path()), kHostAddress, kComputerName};
  // The test's own registry of file types, read at the first static file: a test may write it first.
  CDispatcher dispatcher{site, home.WriteFile("mime.types", "")};
  CServerLog log{home.Path("Log")};
  CWebServer server{dispatcher, log};
};

GalleryServer::GalleryServer() : m_parts(std::make_unique<Parts>()) {
  const TempDir& home = m_parts->home;
  Parts& parts = *m_parts;
  parts.site.guests = &parts.guests;
  parts.site.linkSessions = &parts.linkSessions;
  parts.site.signInThrottle = &parts.throttle;
  parts.site.names = &parts.names;
  parts.site.media = &parts.media;
  parts.site.listings = &parts.listings;
  parts.site.takenDates = &parts.takenDates;
  parts.site.activity = &parts.activity;
  parts.site.raw = &parts.raw;
  // The reference stays valid because Parts lives on the heap and does not move while the server
  // object exists.
  parts.site.log = [&parts](const std::string& line) {
    std::lock_guard lock(parts.logMutex);
    parts.logLines.push_back(line);
  };
  home.MakeDir("templates");
  home.MakeDir("thumbnail");
  m_parts->config.SetPath(home.Path("velto.conf"));
  // The catalogue is home/velto.mdb; a test that needs one writes the file.
  m_parts->catalog.PrepareHomeDatabase(home.Path());
  static std::once_flag mimeTableBuilt;
  // The table is shared by the process, so a second GalleryServer in the same test skips the
  // build, and one constructed at the same time on another thread waits for it.
  std::call_once(mimeTableBuilt, BuildMimeTable);
}

// The server is shut down while all the parts it answers from still exist.
GalleryServer::~GalleryServer() { m_parts->server.Shutdown(); }

const TempDir& GalleryServer::Home() const { return m_parts->home; }

std::string GalleryServer::WebRoot() const { return m_parts->home.Path("templates"); }

CConfigFile& GalleryServer::Config() { return m_parts->config; }

CWebServer& GalleryServer::Server() { return m_parts->server; }

CSite& GalleryServer::Site() { return m_parts->site; }

// Returns a copy made under the lock, so a test can walk it while new lines arrive.
std::vector<std::string> GalleryServer::LogLines() const {
  std::lock_guard lock(m_parts->logMutex);
  return m_parts->logLines;
}

void GalleryServer::SetAlbums(const std::vector<std::pair<std::string, std::string>>& albums) {
  std::vector<FolderRecord> rows;
  for (const auto& [alias, folder] : albums) {
    FolderRecord row{};
    // Ids count from 1 in the order given, since the row is not yet in the list: the first album
    // gets "1", the second "2".
    CopyField(row.f_id, std::to_string(rows.size() + 1));
    CopyField(row.f_alias, alias);
    CopyField(row.f_directory, folder);
    rows.push_back(row);
  }
  m_parts->albums.Replace(std::move(rows));
}

void GalleryServer::SetWebShare(int value) { m_parts->config.WriteInt("Options", "WebShare", value); }

void GalleryServer::SetLimits(const ServerLimits& limits) { m_parts->server.SetLimits(limits); }

bool GalleryServer::Start() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the system pick a free port, so several servers can run side by side. Port() gives
  // the chosen number after Start.
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  m_parts->server.SetAddress(reinterpret_cast<const sockaddr*>(&address), sizeof address, AF_INET);
  return m_parts->server.Run(0, 60000) == RunResult::kRunning && Port() != 0;
}

int GalleryServer::Port() const { return m_parts->server.BoundPort(); }

// The client connects from the address in from, which the server sees as its peer. headRequest
// tells the reader that no body follows, whatever Content-Length says. A failed connect or send
// gives nullopt.
std::optional<HttpResponse> GalleryServer::Exchange(std::string_view request, const std::string& from,
                                                    bool headRequest) {
  RawClient::Options options;
  options.localAddress = from;
  RawClient client(options);
  if (!client.Connect(Port()) || !client.Send(request)) return std::nullopt;
  return client.ReadResponse(headRequest);
}

std::string GalleryServer::ExchangeUntilClose(std::string_view request, const std::string& from) {
  RawClient::Options options;
  options.localAddress = from;
  RawClient client(options);
  // A failed connect or send gives an empty string, the same as a connection closed without an
  // answer.
  if (!client.Connect(Port()) || !client.Send(request)) return {};
  return client.ReadUntilClose();
}

}  // namespace velto::test

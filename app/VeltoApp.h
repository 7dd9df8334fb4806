#pragma once
// The application object without any toolkit: start-up, the server it runs
// and shut-down. velto-server drives it from main(); the desktop program
// drives the same object from its window.

#include <memory>
#include <string>
#include <vector>

#include "app/SingleInstance.h"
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
#include "gallery/thumbnails/ThumbnailWarmer.h"
#include "gallery/view/TakenDates.h"
#include "platform/ConfigFile.h"
#include "server/ServerLog.h"
#include "server/WebServer.h"

namespace velto {

class CGuestSessions;
class CRequestHandler;

struct StartupOptions {
  std::string home;           // absolute; created when missing
  std::string installSource;  // where a new home's installation data comes from
  std::string programFolder;  // the running executable's, which holds the helper programs
  const char* programName = "velto";
};

enum class StartupResult {
  Started,
  AlreadyRunning,  // another copy holds the home's lock
  NoHome,          // the home or its lock file cannot be made
  InstallFailed,   // a new home could not be laid out
};

class CVeltoApp {
 public:
  CVeltoApp();
  virtual ~CVeltoApp();
  CVeltoApp(const CVeltoApp&) = delete;
  CVeltoApp& operator=(const CVeltoApp&) = delete;

  // Everything up to the first server start. On any result other than
  // Started, nothing is left acquired; error says why.
  StartupResult InitInstance(const StartupOptions& options, std::string& error);
  // Stops the server first, then releases what start-up acquired. Safe to
  // call more than once and after a failed start-up.
  void ExitInstance();

  // Replaces m_pServer with a fresh, stopped server for the next attempt.
  void CreateServer();
  // Stores the port, then starts m_pServer on it and, once it listens, the
  // worker that makes thumbnails ahead; true when it listens.
  bool StartServer(int port);
  // The worker first, then the server.
  void StopServer();
  void RefreshAlbumList();

  // The port the server listens on now; 0 while none does (before the
  // start loop, after a failed one, after StopServer).
  int ListeningPort() const { return m_pServer && m_pServer->IsRunning() ? m_pServer->BoundPort() : 0; }
  // The port to tell other machines: the listening one, else the last tried.
  int SharePort() const { return ListeningPort() ? ListeningPort() : m_nPort; }

  // The cache the pages read; filled by RefreshAlbumList.
  CAlbumListCache& AlbumList() { return m_albumList; }
  // How far the thumbnails made ahead have come; none before start-up.
  const CWarmingProgress* Warming() const { return m_pWarmer ? &m_pWarmer->Progress() : nullptr; }

  // The server log of this home, written by the server, the site and
  // start-up; first, so it outlives everything that writes to it.
  CServerLog m_log;
  std::unique_ptr<CWebServer> m_pServer;
  std::string m_strHome;  // the home folder, once start-up has found it
  // Where the album editors' folder browsers start: the folder last chosen.
  std::string m_strLastAlbumFolder;
  std::string m_strHostAddress;
  int m_nPort = 91;
  CConfigFile m_config;
  CCatalog m_catalog;
  std::string m_szHelpFile;
  // Why the last StartServer failed (from the engine), for the caller.
  std::string m_strStartError;

 private:
  void RepointSampleAlbums(const std::string& home);
  // The address to give to other machines and every address of this one.
  void FindOwnAddress();

  CSingleInstance m_instance;
  CAlbumListCache m_albumList;
  CNameIndex m_names;
  CMediaIndex m_media{m_catalog};
  CFolderListings m_listings;
  CTakenDates m_takenDates;
  bool m_bViewHiddenLogged = false;  // the album "view" hides the phone gallery: said once
  std::string m_strComputerName;
  std::vector<std::string> m_ownAddresses;
  bool m_bImageLibraryStarted = false;
  // The dispatcher reads the site; both outlive every server thread.
  std::unique_ptr<CSite> m_pSite;
  std::unique_ptr<CGuestSessions> m_pGuests;
  std::unique_ptr<CGuestSessions> m_pLinkSessions;
  CSignInThrottle m_signInThrottle;
  std::unique_ptr<CRequestHandler> m_pHandler;
  CRequestActivity m_activity;
  std::unique_ptr<CThumbnailWarmer> m_pWarmer;
  std::unique_ptr<CRawHelper> m_pRawHelper;
};

}  // namespace velto

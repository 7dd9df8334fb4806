#include "app/VeltoApp.h"

#include <vips/vips.h>

#include <clocale>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/HomeSetup.h"
#include "app/MusicSeed.h"
#include "app/OwnAddress.h"
#include "gallery/access/GuestSessions.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/media/ImageLibrary.h"
#include "platform/AsciiCase.h"
#include "platform/ChildProcess.h"
#include "platform/FullPath.h"
#include "platform/NetworkAddress.h"
#include "server/ServerLog.h"
#include "site/Dispatcher.h"
#include "site/MimeTable.h"

namespace velto {

CVeltoApp::CVeltoApp() = default;

CVeltoApp::~CVeltoApp() { ExitInstance(); }

StartupResult CVeltoApp::InitInstance(const StartupOptions& options, std::string& error) {
  const std::string& home = options.home;
  std::error_code ec;
  std::filesystem::create_directories(home, ec);
  if (ec) {
    error = "cannot create the home " + home + ": " + ec.message();
    return StartupResult::NoHome;
  }

  switch (m_instance.Acquire(home)) {
    case CSingleInstance::Result::Held:
      break;
    case CSingleInstance::Result::Taken:
      error = kAlreadyRunningText;
      return StartupResult::AlreadyRunning;
    case CSingleInstance::Result::Failed:
      error = "cannot open the lock file in " + home;
      return StartupResult::NoHome;
  }

  // Laid out under the lock, so two first runs on one home cannot mix.
  if (NeedsInstallation(home) && !InstallHome(options.installSource, home, error)) {
    m_instance.Release();
    return StartupResult::InstallFailed;
  }
  // A home made by an older program lacks the web files added since.
  std::string missing;
  const bool webRootComplete = AddNewWebRootFiles(options.installSource, home, missing);

  m_strHome = home;
  m_log.SetFolder(JoinPath(home, "Log"));
  if (!webRootComplete) m_log.Log(LogLevel::kError, "%s", missing.c_str());
  m_config.SetPath(JoinPath(home, "velto.conf"));
  m_szHelpFile = JoinPath(home, "help/welcome.htm");

  // A catalogue that cannot be opened shows up later as empty album lists.
  m_catalog.PrepareHomeDatabase(home);

  // Without the image library only thumbnails fail; everything else runs.
  if (StartImageLibrary(options.programName)) {
    m_bImageLibraryStarted = true;
  } else {
    m_log.Log(LogLevel::kError, "vips_init(...) failure: %s", vips_error_buffer());
  }

  RepointSampleAlbums(home);
  SeedMusicList(home);
  RefreshAlbumList();
  BuildMimeTable();
  std::setlocale(LC_TIME, "");
  FindOwnAddress();

  m_pSite = std::make_unique<CSite>(CSite{m_config, m_catalog, m_albumList, CSiteFolders::OfHome(home),
                                          m_strHostAddress, m_strComputerName, m_ownAddresses});
  m_pGuests = std::make_unique<CGuestSessions>(JoinPath(home, kGuestSessionsFile));
  m_pSite->guests = m_pGuests.get();
  m_pLinkSessions = std::make_unique<CGuestSessions>(JoinPath(home, kLinkSessionsFile));
  m_pSite->linkSessions = m_pLinkSessions.get();
  m_pSite->signInThrottle = &m_signInThrottle;
  m_pSite->names = &m_names;
  m_pSite->media = &m_media;
  m_pSite->listings = &m_listings;
  m_pSite->takenDates = &m_takenDates;
  m_pSite->log = m_log.LineWriter(LogLevel::kInformation);
  m_pSite->activity = &m_activity;
  m_pRawHelper = std::make_unique<CRawHelper>(
      options.programFolder.empty() ? std::string() : JoinPath(options.programFolder, kRawHelperName),
      m_log.LineWriter(LogLevel::kError));
  m_pSite->raw = m_pRawHelper.get();
  m_pWarmer = std::make_unique<CThumbnailWarmer>(*m_pSite);
  m_pSite->warming = &m_pWarmer->Progress();
  m_pHandler = std::make_unique<CDispatcher>(*m_pSite);
  return StartupResult::Started;
}

void CVeltoApp::FindOwnAddress() {
  m_strHostAddress = ChooseShareAddress(m_strComputerName);
  m_ownAddresses.clear();
  for (const InterfaceAddress& entry : ListInterfaceAddresses()) m_ownAddresses.push_back(entry.address);
}

void CVeltoApp::RepointSampleAlbums(const std::string& home) {
  std::string ignored;
  m_catalog.SetAlbumFolder("sample1", JoinPath(home, "sample1"), ignored);
  m_catalog.SetAlbumFolder("sample2", JoinPath(home, "sample2"), ignored);
}

void CVeltoApp::ExitInstance() {
  // The server's threads read the site, the cache and the catalogue: they
  // must all have ended before any of those goes.
  StopServer();
  m_instance.Release();
  if (m_bImageLibraryStarted) {
    StopImageLibrary();
    m_bImageLibraryStarted = false;
  }
  m_pHandler.reset();
  m_pWarmer.reset();
  m_pSite.reset();
  m_pRawHelper.reset();
  m_pGuests.reset();
  m_albumList.Replace({});
}

void CVeltoApp::CreateServer() {
  StopServer();
  if (m_pHandler) m_pServer = std::make_unique<CWebServer>(*m_pHandler, m_log);
}

bool CVeltoApp::StartServer(int port) {
  m_nPort = port;
  m_strStartError.clear();
  if (!m_pServer) return false;
  m_names.AllowWalks();
  const bool started = StartWebServer(*m_pServer, port, kIdleTimeoutMs, &m_strStartError);
  // Asked for any free port: from now on the one that listens.
  if (started && port == 0) m_nPort = m_pServer->BoundPort();
  if (started && m_pWarmer && !m_pWarmer->Start())
    m_log.Log(LogLevel::kError, "The thumbnails cannot be made ahead: no thread could be started.");
  return started;
}

void CVeltoApp::StopServer() {
  // A search's walk of the albums would hold the stop as long as it walks.
  m_names.StopWalks();
  // It reads the site, as the server's threads do, and its decodes would
  // hold the stop.
  if (m_pWarmer) m_pWarmer->Stop();
  if (!m_pServer) return;
  // A listing waiting for a video's helper would hold the stop for seconds.
  CChildGroup& children = m_pSite->decode->RequestChildren();
  children.Cancel();
  m_pServer->Shutdown();
  m_pServer.reset();
  children.Resume();
}

void CVeltoApp::RefreshAlbumList() {
  std::string error;
  const CatalogResult result = m_albumList.Refresh(m_catalog, error);
  if (result != kCatalogOk && result != kNothingFound)
    m_log.Log(LogLevel::kError, "The album list could not be refreshed, the old one is kept: %s", error.c_str());
  // An album alias wins over every other address, so an album named "view"
  // (from before the album editor refused the name) hides the phone gallery.
  if (m_bViewHiddenLogged) return;
  bool hidden = false;
  m_albumList.Visit([&](const std::vector<FolderRecord>& rows) {
    for (const FolderRecord& row : rows) hidden = hidden || EqualsNoCase(row.f_alias, "view");
  });
  if (!hidden) return;
  m_bViewHiddenLogged = true;
  m_log.Log(LogLevel::kInformation,
            "The album \"view\" hides the gallery for phones at /view/; rename the album to show it.");
}

}  // namespace velto

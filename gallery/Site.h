#pragma once
// What the gallery and the dispatcher read of the running application: the
// settings, the catalogue, the album list cache, the folders of its home
// and the computer's address. Owned by the application; outlives every
// server thread. Nothing on a request's road reads a process-wide folder,
// so two sites with two homes can serve in one process.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "gallery/HomeFiles.h"
#include "gallery/media/DecodeService.h"
#include "gallery/media/position/PositionPatchCache.h"
#include "http/OpenFileCache.h"
#include "platform/ConfigFile.h"
#include "platform/Settings.h"

namespace velto {

class CGuestSessions;
class CSignInThrottle;
class CTakenDates;
class CFolderListings;
class CMediaIndex;
class CNameIndex;
class CRawHelper;
class CRequestActivity;
class CWarmingProgress;

// The folders of one home that a site answers from.
struct CSiteFolders {
  std::string home;        // the music list "music.txt"
  std::string webRoot;     // home + "/templates": the static files
  std::string thumbnails;  // home + "/thumbnail": the thumbnail cache
  CHomeFiles own{};        // what of the home is never served

  static CSiteFolders OfHome(const std::string& home);
};

struct CSite {
  CConfigFile& config;
  CCatalog& catalog;
  CAlbumListCache& albums;
  CSiteFolders folders;
  std::string hostAddress;     // the address other machines reach this computer at
  std::string computerName{};  // this computer's host name, empty when unknown
  // Every address assigned to one of this computer's interfaces, read at
  // start-up: a browser on this computer may connect from any of them.
  std::vector<std::string> ownAddresses{};
  // The signed-in guests and the brake on guessing, while a guest password
  // is set; without them no guest can sign in.
  CGuestSessions* guests = nullptr;
  CSignInThrottle* signInThrottle = nullptr;
  // The sessions share links opened (gallery/ShareLinks.h); without them
  // no link opens anything.
  CGuestSessions* linkSessions = nullptr;
  // Where a line for the server log goes; nothing is logged when empty.
  std::function<void(const std::string&)> log{};
  // The search's file names, kept by the application; without one, each
  // search walks the albums itself.
  CNameIndex* names = nullptr;
  // Every photo and video of the albums with its facts, kept by the warmer;
  // without one, pages read the folders and files themselves.
  CMediaIndex* media = nullptr;
  // The view's sorted folders, kept while the warmer's watches tell every
  // change; without it, each page reads its folder.
  CFolderListings* listings = nullptr;
  // When the photos of the view's folders were taken, remembered for its
  // sorts and day headings; without it, each reads its photos' dates.
  CTakenDates* takenDates = nullptr;
  // Requests in flight, which work done ahead of time gives way to, and
  // how far that work has come (for the view's line); none when nothing
  // is done ahead.
  CRequestActivity* activity = nullptr;
  const CWarmingProgress* warming = nullptr;
  // The helper program that reads camera raw files, kept by the
  // application; without one they get no thumbnail and no pixel size.
  const CRawHelper* raw = nullptr;

  // The position patches of files handed to guests, one cache a site.
  std::shared_ptr<CPositionPatchCache> positions = std::make_shared<CPositionPatchCache>();
  // The files its static answers keep open, one cache a site.
  std::shared_ptr<COpenFileCache> openFiles = std::make_shared<COpenFileCache>();
  // The threads that decode photos for its thumbnails, one pool a site,
  // started when first asked.
  std::shared_ptr<CDecodeService> decode = std::make_shared<CDecodeService>();

  CSettings Settings() const { return CSettings(config); }
  // What a remote client is given carries no position unless the setting
  // lets other machines see it.
  bool HidesPositionFrom(bool remote) const { return remote && !Settings().RemoteSeesPosition(); }
};

}  // namespace velto

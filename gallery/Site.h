#pragma once
// What the gallery and the dispatcher read of the running application: the
// settings, the catalogue, the album list cache, the folders of its home
// and the computer's address. Owned by the application; outlives every
// server thread. Nothing on a request's road reads a process-wide folder,
// so two sites with two homes can serve in one process.

#include <string>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "platform/ConfigFile.h"
#include "platform/Settings.h"

namespace velto {

class CNameIndex;

// The folders of one home that a site answers from.
struct CSiteFolders {
  std::string home;        // the music list "music.txt"
  std::string webRoot;     // home + "/templates": the static files
  std::string thumbnails;  // home + "/thumbnail": the thumbnail cache

  static CSiteFolders OfHome(const std::string& home);
};

struct CSite {
  CConfigFile& config;
  CCatalog& catalog;
  CAlbumListCache& albums;
  CSiteFolders folders;
  std::string hostAddress;     // numeric IPv4 address of this computer
  std::string computerName{};  // this computer's host name, empty when unknown
  // The search's file names, kept by the application; without one, each
  // search walks the albums itself.
  CNameIndex* names = nullptr;

  CSettings Settings() const { return CSettings(config); }
};

}  // namespace velto

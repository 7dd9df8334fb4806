#pragma once
// What the gallery and the dispatcher read of the running application: the
// settings, the catalogue, the album list cache and the computer's address.
// Owned by the application; outlives every server thread.

#include <string>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "platform/ConfigFile.h"
#include "platform/Settings.h"

namespace velto {

struct CSite {
  CConfigFile& config;
  CCatalog& catalog;
  CAlbumListCache& albums;
  std::string hostAddress;     // numeric IPv4 address of this computer
  std::string computerName{};  // this computer's host name, empty when unknown

  CSettings Settings() const { return CSettings(config); }
};

}  // namespace velto

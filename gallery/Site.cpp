/*
 * Derives a site's two subfolder paths from its one home path.
 */
#include "gallery/Site.h"

#include "platform/FullPath.h"

namespace velto {

CSiteFolders CSiteFolders::OfHome(const std::string& home) {
  return {home, JoinPath(home, "templates"), JoinPath(home, "thumbnail")};
}

}  // namespace velto

/*
 * Derives a site's folders from its home path, then builds the never-served set from those
 * finished paths.
 */
#include "gallery/Site.h"

#include "platform/FullPath.h"

namespace velto {

CSiteFolders CSiteFolders::OfHome(const std::string& home) {
  CSiteFolders folders{home, JoinPath(home, "templates"), JoinPath(home, "thumbnail")};
  folders.own = CHomeFiles(folders.home, folders.webRoot, folders.thumbnails);
  return folders;
}

}  // namespace velto

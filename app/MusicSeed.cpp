#include "app/MusicSeed.h"

#include <dirent.h>

#include "platform/AtomicFile.h"
#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

std::string MusicListFromFolder(const std::string& home) {
  std::string folder = JoinPath(home, "music");
  std::string list;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return list;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    list += folder + "/" + name + "\r\n";
  }
  closedir(dir);
  return list;
}

bool SeedMusicList(const std::string& home) {
  std::string path = JoinPath(home, "music.txt");
  if (GetFileInfo(path).exists) return true;
  // Written beside and moved into place: a list cut short by a crash would
  // otherwise stay wrong for good, since an existing list is never rewritten.
  return WriteNewFile(path, MusicListFromFolder(home));
}

}  // namespace velto

#pragma once
// The first background music list: when home/music.txt is missing it is
// written from the entries of home/music, one full path a line ended by
// CR LF. An existing list is never touched.

#include <string>

namespace velto {

// True when the list exists afterwards (written now or already there).
bool SeedMusicList(const std::string& home);

// The lines for the entries of a music folder, in the order the file system
// returns them; empty when the folder is missing or empty.
std::string MusicListFromFolder(const std::string& home);

}  // namespace velto

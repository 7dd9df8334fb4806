#pragma once
// The background music list: music.txt in the home, one full path a line,
// each ended by CR LF.

#include <string>

namespace velto {

// The whole file, or an empty text when it cannot be read.
std::string ReadMusicList();

}  // namespace velto

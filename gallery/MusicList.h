#pragma once
// The background music list: music.txt in the home, one full path a line,
// each ended by CR LF.

#include <functional>
#include <string>
#include <string_view>

namespace velto {

// The whole file of that home, or an empty text when it cannot be read.
std::string ReadMusicList(const std::string& home);

// Calls visit(folder, name) for each entry of a list, in order: every line
// ended by CR LF, trimmed, that holds a path separator ("/", or "\" for
// lists written elsewhere). The folder of "/x.mp3" is "/". Stops early when
// visit returns false.
void ForEachMusicEntry(std::string_view list,
                       const std::function<bool(std::string_view folder, std::string_view name)>& visit);

}  // namespace velto

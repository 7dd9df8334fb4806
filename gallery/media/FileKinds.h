#pragma once
// Which files count as photos, which as the classic listing's audio and
// video, and which as the videos that get posters and play in the view: by
// the text after the last "." of the name, in any letter case. The one
// place these rules are kept; a folder entry's forms are beside it
// (DirectoryEntry.h).

#include <string_view>

namespace velto {

// Photos (webp and avif too, and the raw files of cameras).
bool IsImageFile(std::string_view name);
// Audio and video files, the older kinds included.
bool IsMediaFile(std::string_view name);
// The video kinds that get posters.
bool IsVideoName(std::string_view name);

}  // namespace velto

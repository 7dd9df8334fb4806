#include <cstdint>
#include <ctime>
#include <string_view>

#include "gallery/MusicList.h"
#include "gallery/PageTemplates.h"
#include "gallery/pages/GalleryPages.h"

namespace velto {

namespace {

// A millisecond counter that wraps like a 32-bit tick count; every music
// page asks for the playlist under a fresh address so no cache answers it.
std::int32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

// One "/bgmusic/" line per entry; the player asks for each by name.
std::string Playlist(std::string_view list) {
  std::string playlist;
  ForEachMusicEntry(list, [&playlist](std::string_view, std::string_view name) {
    playlist += "/bgmusic/";
    playlist += name;
    playlist += "\r\n";
    return true;
  });
  return playlist;
}

}  // namespace

CPageAnswer CGalleryPages::MusicPage() {
  CSettings settings = m_site.Settings();
  const char* shuffle = settings.Shuffle() ? "true" : "false";
  const char* repeat = settings.Repeat() ? "true" : "false";
  return CPageAnswer::Html(FormatPage<kMusicTemplate>(1024, static_cast<int>(TickCount()), shuffle, repeat));
}

CPageAnswer CGalleryPages::PlaylistResponse() {
  // Sent as it is stored, under a type no browser renders as a page: a file
  // name holding markup must not run as script on the gallery's origin.
  CPageAnswer answer;
  answer.contentType = "audio/x-mpegurl";
  answer.typeHeaders = "X-Content-Type-Options: nosniff\r\n";
  answer.noCache = false;
  answer.body = Playlist(ReadMusicList(m_site.folders.home));
  return answer;
}

}  // namespace velto

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "gallery/GalleryPages.h"
#include "gallery/MusicList.h"
#include "gallery/TemplateText.h"

namespace velto {

namespace {

constexpr const char* kServer = "fenwyr webserver 1.5";

// A millisecond counter that wraps like a 32-bit tick count; every music
// page asks for the playlist under a fresh address so no cache answers it.
std::int32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// One "/bgmusic/" line per entry. Entries are full paths; "/" separates
// folders here, and "\" is accepted too for lists written elsewhere.
std::string Playlist(std::string_view list) {
  std::string playlist;
  for (std::size_t end; (end = list.find("\r\n")) != std::string_view::npos; list.remove_prefix(end + 2)) {
    std::string_view entry = Trim(list.substr(0, end));
    std::size_t separator = entry.find_last_of("/\\");
    if (entry.empty() || separator == std::string_view::npos) continue;
    playlist += "/bgmusic/";
    playlist += entry.substr(separator + 1);
    playlist += "\r\n";
  }
  return playlist;
}

}  // namespace

void CGalleryPages::MusicPage(const std::string& /*path*/, const std::string& /*query*/, bool keepAlive,
                              std::string& response) {
  const char* shuffle = m_site.config.GetInt("Options", "Shuffle", 0) == 1 ? "true" : "false";
  const char* repeat = m_site.config.GetInt("Options", "Repeat", 1) == 1 ? "true" : "false";
  SendPage(keepAlive, FormatTemplateNumber(143, 1024, static_cast<int>(TickCount()), shuffle, repeat), response);
}

void CGalleryPages::PlaylistResponse(const std::string& /*path*/, const std::string& /*query*/, bool keepAlive,
                                     std::string& response) {
  std::string playlist = Playlist(ReadMusicList());
  // Sent as it is stored: the list's names are not converted or escaped.
  char header[2048];
  std::snprintf(header, 2041,
                "%s 200 Ok\r\nServer: %s\r\nContent-Length: %d\r\nConnection: %s\r\nContent-Type: text/html\r\n\r\n",
                "HTTP/1.1", kServer, static_cast<int>(playlist.size()), keepAlive ? "Keep-Alive" : "close");
  response = header;
  response += playlist;
}

}  // namespace velto

/*
 * Decides which indexed files a request may see and translates between their three names: the
 * index's key, the album address and the cursor text. TimelineViewOf comes first, and its view is
 * handed to the address functions. An address is split into alias and path, the alias is looked up
 * for its key, and the scope is checked before the index is asked. Cursors are only parsed here,
 * not checked against a view.
 */
#include "gallery/view/TimelineView.h"

#include <charconv>
#include <ctime>

#include "gallery/HtmlEscape.h"
#include "gallery/finding/MediaPlaces.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

// An album address's album name and the rest, without the slashes that
// part or end them.
std::pair<std::string_view, std::string_view> SplitAddress(std::string_view address) {
  while (address.starts_with('/')) address.remove_prefix(1);
  while (address.ends_with('/')) address.remove_suffix(1);
  // "/Trips/2024/a.jpg" gives "Trips" and "2024/a.jpg"; "/Trips/" gives "Trips" and an empty rest.
  const std::size_t slash = address.find('/');
  if (slash == std::string_view::npos) return {address, {}};
  return {address.substr(0, slash), address.substr(slash + 1)};
}

// The pointer leads into view.albums, so it holds only while that entry stays.
const std::string* KeyOfAlias(const TimelineView& view, std::string_view alias) {
  for (const auto& [key, album] : view.albums) {
    if (album.alias == alias) return &key;
  }
  return nullptr;
}

}  // namespace

std::optional<TimelineView> TimelineViewOf(const CSite& site, const CPageRequest& request) {
  if (!site.media) return std::nullopt;
  TimelineView view;
  for (IndexedAlbum& album : IndexedAlbums(site))
    view.albums.emplace(album.key, TimelineAlbum{album.alias, album.folder});
  if (request.linkScope.empty()) {
    for (const auto& [key, album] : view.albums) view.scope.albums.push_back(key);
    return view;
  }
  // A link's holder sees its folder's tree: its album's files below it.
  const auto [alias, folder] = SplitAddress(request.linkScope);
  const std::string* key = KeyOfAlias(view, alias);
  if (!key) return std::nullopt;
  view.scope.albums = {*key};
  // Set even when empty, for a link to a whole album: having a value is what marks the view as a
  // link's, and TimelineKeyAt then holds it to the one album.
  view.scope.folder = std::string(folder);
  return view;
}

std::string TimelineAddress(const TimelineView& view, const TimelineKey& key) {
  auto album = view.albums.find(key.album);
  return album == view.albums.end() ? std::string() : "/" + album->second.alias + "/" + key.path;
}

std::string TimelineLocalPath(const TimelineView& view, const TimelineKey& key) {
  auto album = view.albums.find(key.album);
  // No slash is added, because the album's folder already ends with one.
  return album == view.albums.end() ? std::string() : album->second.folder + key.path;
}

std::optional<TimelineKey> TimelineKeyAt(const CSite& site, const TimelineView& view, const std::string& address) {
  const auto [alias, path] = SplitAddress(address);
  const std::string* album = KeyOfAlias(view, alias);
  if (!album || path.empty() || !site.media) return std::nullopt;
  if (view.scope.folder) {
    const std::string& folder = *view.scope.folder;
    if (*album != view.scope.albums.front()) return std::nullopt;
    // With the folder "2024", "2024/a.jpg" passes, while "2024b/a.jpg" fails at the slash. The
    // length test comes first, so that path[folder.size()] lies inside the text.
    if (!folder.empty() && !(path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/'))
      return std::nullopt;
  }
  TimelineKey key;
  if (site.media->TimelineKeyOf(*album, std::string(path), key) != kCatalogOk) return std::nullopt;
  return key;
}

std::string TimelineCursor(const TimelineKey& key) {
  // The encoding leaves no comma in either text.
  return std::to_string(key.taken) + "," + EncodeUrlPath(key.album) + "," + EncodeUrlPath(key.path);
}

std::optional<TimelineKey> ParseTimelineCursor(std::string_view text) {
  const std::size_t first = text.find(',');
  const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
  // Exactly two commas are accepted. When the first is missing, second is npos too, so this one
  // test covers both.
  if (second == std::string_view::npos || text.find(',', second + 1) != std::string_view::npos) return std::nullopt;
  TimelineKey key;
  const char* end = text.data() + first;
  const auto [stop, error] = std::from_chars(text.data(), end, key.taken);
  // The number must fill its whole field: "12x" stops early and an empty field is an error, so
  // neither gives a key.
  if (error != std::errc() || stop != end) return std::nullopt;
  PercentDecode(text.substr(first + 1, second - first - 1), key.album);
  PercentDecode(text.substr(second + 1), key.path);
  return key;
}

std::string TimelineMonth(std::int64_t taken) {
  const std::time_t time = static_cast<std::time_t>(taken);
  std::tm fields{};
  // UTC whatever the computer's zone, so 0 falls in January 1970 everywhere.
  if (!gmtime_r(&time, &fields)) return "";
  char text[40];
  std::strftime(text, sizeof text, "%B %Y", &fields);
  return text;
}

}  // namespace velto

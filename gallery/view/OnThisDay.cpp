#include "gallery/view/OnThisDay.h"

#include <ctime>
#include <unordered_map>

#include "catalogue/MediaIndex.h"
#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/view/ViewTiles.h"

namespace velto {

namespace {

// A strip a thumb scrolls through in a few flicks: a few a year, and a
// bound on the whole, so that a library of decades still costs one line.
constexpr int kPerYear = 12;
constexpr int kShown = 60;

std::string YearsAgo(int years) { return std::to_string(years) + (years == 1 ? " year ago" : " years ago"); }

}  // namespace

CalendarDay LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  if (!localtime_r(&now, &fields)) return {};
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday};
}

std::string OnThisDayStrip(const CSite& site, const CalendarDay& today) {
  if (!site.media) return "";
  std::vector<MediaDayPhoto> photos;
  if (site.media->TakenOnDay(today.month, today.day, today.year, kPerYear, kShown, photos) != kCatalogOk) return "";
  // Only what an album of the list holds now: an album removed keeps its
  // rows until the warmer drops them.
  std::unordered_map<std::string, std::string> aliases;
  for (const IndexedAlbum& album : IndexedAlbums(site)) aliases.emplace(album.key, album.alias);
  std::string tiles;
  int heading = 0;
  for (const MediaDayPhoto& photo : photos) {
    auto alias = aliases.find(photo.place.album);
    if (alias == aliases.end()) continue;
    if (photo.year != heading) {
      heading = photo.year;
      tiles += FillPage<kViewYearsAgoTemplate>(YearsAgo(today.year - photo.year));
    }
    const std::string path = "/" + alias->second + "/" + photo.place.path;
    const double aspect = photo.height > 0 ? static_cast<double>(photo.width) / photo.height : 0;
    tiles += PhotoTile(path, photo.place.path.substr(photo.place.path.rfind('/') + 1), "", "", aspect);
  }
  return tiles.empty() ? "" : FillPage<kViewOnThisDayTemplate>(tiles);
}

}  // namespace velto

// What every page of the phone gallery shares: its head (viewport, colour
// scheme, the theme's colour, the style sheet and script, the web app's
// manifest and icons), the trail of folders and whether there is music.

#include <string_view>

#include "gallery/FolderListings.h"
#include "gallery/HtmlEscape.h"
#include "gallery/MusicList.h"
#include "gallery/PageTemplates.h"
#include "gallery/SortEntries.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/media/video/VideoFormat.h"
#include "gallery/thumbnails/WarmingProgress.h"
#include "gallery/view/TakenDates.h"
#include "gallery/view/ViewPages.h"

namespace velto {

namespace {

// The classic themes' bar colours: white text on the light one, black on
// the dark one, each at least 4.5:1.
constexpr ViewThemeColour kThemeColours[] = {
    {"ts_blue.css", "#24528f", "#7fb0ef"},  {"ts_white.css", "#3a3f45", "#d0d4d8"},
    {"ts_green.css", "#2f7229", "#86cf7d"}, {"ts_orange.css", "#a8560a", "#f3a452"},
    {"ts_red.css", "#9c2222", "#ef8a87"},
};

// The trail from the albums to the folder the path names.
// A share link's holder sees no step above the link's folder (scope).
std::string Trail(const std::string& path, const std::string& scope) {
  std::string trail = scope.empty() ? LoadPageTemplate(kViewTrailAlbumsTemplate) : "";
  std::string_view rest(path);
  std::string walked;
  while (rest.size() > 1) {
    rest.remove_prefix(1);
    std::size_t slash = rest.find('/');
    std::string_view step = rest.substr(0, slash);
    if (step.empty()) break;
    walked += "/" + std::string(step);
    const bool shown = scope.empty() || IsInsideAddress(walked, scope);
    if (shown && !trail.empty()) trail += LoadPageTemplate(kViewTrailGapTemplate);
    if (shown) trail += FillPage<kViewTrailStepTemplate>(EscapeHtml(ViewAddress(walked)), EscapeHtml(step));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash);
  }
  return trail;
}

bool HasMusic(const std::string& home) {
  bool any = false;
  ForEachMusicEntry(ReadMusicList(home), [&any](std::string_view, std::string_view) { return !(any = true); });
  return any;
}

}  // namespace

const ViewThemeColour& ViewThemeColours(const std::string& theme) {
  const std::string sheet = CGalleryRouter::ThemeStyleSheet(theme);
  for (const ViewThemeColour& c : kThemeColours) {
    if (sheet == c.sheet) return c;
  }
  return kThemeColours[0];
}

std::string ViewAddress(const std::string& albumPath) { return "/view" + EncodeUrlPath(albumPath); }

std::string ViewSortQuery(int sortCode) { return sortCode ? "?sort=" + std::to_string(sortCode) : ""; }

std::string ViewSteps(const char* label, const std::string& previous, const std::string& place,
                      const std::string& next) {
  return FillPage<kViewStepsTemplate>(label, EscapeHtml(previous), EscapeHtml(place), EscapeHtml(next));
}

Listing ViewListing(const CSite& site, const std::string& localPath, int sortCode) {
  auto read = [&] { return ViewEntries(site, localPath, sortCode); };
  if (!site.listings) return std::make_shared<const std::vector<DirectoryEntry>>(read());
  const std::string key = std::to_string(sortCode) + (site.Settings().AlbumsOnly() ? " media" : " all");
  return site.listings->Get(localPath, key, read);
}

std::vector<DirectoryEntry> ViewEntries(const CSite& site, const std::string& localPath, int sortCode) {
  std::vector<DirectoryEntry> entries;
  ReadDirectoryEntries(localPath, site.Settings().AlbumsOnly(), entries);
  if (sortCode == kSortTakenUp || sortCode == kSortTakenDown) {
    std::vector<MediaRow> indexed;
    std::vector<MediaFolder> places;
    if (site.media) places = MediaFoldersOf(IndexedAlbums(site), localPath);
    const bool known = !places.empty() && site.media->FolderRows(places.front(), indexed) == kCatalogOk;
    SortByDateTaken(entries, localPath, sortCode == kSortTakenDown, site.takenDates, known ? &indexed : nullptr);
  } else {
    SortEntries(entries, sortCode);
  }
  return entries;
}

std::string CViewPages::PageStart(const CPageRequest& request, const std::string& title, const char* kind,
                                  const std::string& trailPath) const {
  const ViewThemeColour* colour = &ViewThemeColours(request.theme);
  const CSettings settings = m_site.Settings();
  std::string page = FillPage<kViewHeadTemplate>(colour->light, colour->dark, EscapeHtml(title), colour->light,
                                                 colour->dark, kind, request.remote ? "0" : "1");
  // The script's player asks for the playlist, and the music, only once
  // it is started.
  if (HasMusic(m_site.folders.home))
    page += FillPage<kViewMusicTemplate>(std::string(settings.Shuffle() ? "shuffle" : "") +
                                         (settings.Repeat() ? " repeat" : ""));
  page += FillPage<kViewBarTemplate>(Trail(trailPath, request.linkScope), EscapeHtml(ViewSearchText(request)));
  // While thumbnails are made ahead, tiles may still come slowly: say why.
  if (m_site.warming) {
    const WarmingFigures warming = m_site.warming->Read();
    if (warming.running) page += FillPage<kViewWarmingTemplate>(WarmingText(warming));
  }
  return page;
}

std::string CViewPages::PageEnd() { return LoadPageTemplate(kViewPageEndTemplate); }

}  // namespace velto

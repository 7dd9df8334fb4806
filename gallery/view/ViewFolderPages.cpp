// The grids of the phone gallery: the albums, and one folder's entries in
// chunks of kViewChunk, sorted as the classic listing sorts them.

#include <algorithm>
#include <ctime>
#include <set>
#include <unordered_map>

#include "catalogue/MediaIndex.h"
#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/QueryNumber.h"
#include "gallery/SortEntries.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "gallery/view/OnThisDay.h"
#include "gallery/view/TakenDates.h"
#include "gallery/view/ViewPages.h"
#include "gallery/view/ViewTiles.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

std::string SortQuery(int sortCode) { return sortCode ? "&amp;sort=" + std::to_string(sortCode) : ""; }

// The orders a grid offers, each by its classic code (the view's own for
// the date taken) in the direction it starts in; the current one's link
// turns it round.
struct SortChoice {
  const char* label;
  int code;
};
constexpr SortChoice kSortChoices[] = {{"Name", kSortNameUp},
                                       {"Taken", kSortTakenUp},
                                       {"Changed", kSortDateDown},
                                       {"Size", kSortSizeDown},
                                       {"Type", kSortTypeUp}};

std::string SortControl(const std::string& folderAddress, int sortCode) {
  const int current = sortCode == 0 || sortCode < kSortTakenUp || sortCode > kSortTakenDown ? kSortNameUp : sortCode;
  std::string choices;
  for (const SortChoice& choice : kSortChoices) {
    const bool chosen = current == choice.code || current == -choice.code;
    const int code = chosen ? -current : choice.code;
    const std::string href =
        EscapeHtml(code == kSortNameUp ? folderAddress : folderAddress + "?sort=" + std::to_string(code));
    if (!chosen)
      choices += FillPage<kViewSortTemplate>(href, choice.label);
    else if (current < 0)
      choices += FillPage<kViewSortRisingTemplate>(href, choice.label);
    else
      choices += FillPage<kViewSortFallingTemplate>(href, choice.label);
  }
  return FillPage<kViewSortsTemplate>(choices);
}

// The folder as one ZIP, at its classic album address; its sub-folders'
// files too from the second link.
std::string DownloadLinks(const std::string& folderPath, const std::vector<DirectoryEntry>& entries) {
  if (entries.empty()) return "";
  std::string zip = EscapeHtml(EncodeUrlPath(folderPath)) + "/?action=zip";
  const bool folders =
      std::any_of(entries.begin(), entries.end(), [](const DirectoryEntry& e) { return e.IsDirectory(); });
  return FillPage<kViewDownloadsTemplate>(zip, folders ? FillPage<kViewDownloadAllTemplate>(zip) : "");
}

// The chunk's videos' posters, made here in parallel when they are not
// yet, since their length comes with them and the tiles ask for them next.
struct VideoTileFacts {
  bool poster = false;
  std::int64_t durationMs = -1;
  double aspect = 0;
};

std::vector<VideoTileFacts> VideoPosters(CDecodeService& decode, const std::string& thumbnails,
                                         const std::string& localPath, const std::vector<DirectoryEntry>& entries,
                                         std::size_t from, std::size_t end) {
  std::vector<VideoTileFacts> facts(entries.size());
  const std::optional<ThumbnailClass> tile = TileClass(kTileBoxes[0]);
  if (!tile) return facts;
  std::vector<ThumbnailJob> jobs;
  std::vector<std::size_t> entryOfJob;
  for (std::size_t i = from; i < end; ++i) {
    if (!IsVideoEntry(entries[i]) || entries[i].size == 0) continue;
    const std::string videoPath = localPath + "/" + entries[i].name;
    jobs.push_back({EscapePercentSigns(videoPath), tile->name(videoPath, entries[i])});
    entryOfJob.push_back(i);
  }
  if (jobs.empty()) return facts;
  CThumbnailMaker(decode, thumbnails, *tile).MakeAll(jobs);
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const bool ready = jobs[j].result == ThumbnailOutcome::Ready;
    facts[entryOfJob[j]] = {ready, jobs[j].durationMs,
                            ready ? PhotoAspect(JoinPath(thumbnails, jobs[j].thumbnailName)) : 0};
  }
  return facts;
}

// The chunk's photos' aspects from the media index, where it holds them
// for the file as it is: no header is opened for those.
std::unordered_map<std::string, double> IndexedAspects(const CSite& site, const std::string& folderPath,
                                                       const std::string& localPath,
                                                       const std::vector<DirectoryEntry>& entries, std::size_t from,
                                                       std::size_t end) {
  std::unordered_map<std::string, double> aspects;
  if (!site.media) return aspects;
  const std::optional<MediaFolder> place = MediaFolderOf(site, folderPath, localPath);
  if (!place) return aspects;
  std::vector<std::string> names;
  for (std::size_t i = from; i < end; ++i) {
    if (IsPhotoEntry(entries[i])) names.push_back(entries[i].name);
  }
  std::vector<MediaRow> rows;
  if (names.empty() || site.media->NamedRows(*place, names, rows) != kCatalogOk) return aspects;
  std::unordered_map<std::string, const MediaRow*> byName;
  for (const MediaRow& row : rows) byName.emplace(row.name, &row);
  for (std::size_t i = from; i < end; ++i) {
    auto found = byName.find(entries[i].name);
    if (found == byName.end()) continue;
    const MediaRow& row = *found->second;
    if (row.size == entries[i].size && row.writeTime == entries[i].writeTime && row.width > 0 && row.height > 0)
      aspects.emplace(row.name, static_cast<double>(row.width) / row.height);
  }
  return aspects;
}

// Sorted by date taken, the grid is headed by day, or by month where the
// folder spans more days than a screen shows headings.
constexpr std::size_t kDaysHeaded = 12;

std::string DayOf(std::int64_t seconds, bool byMonth) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm fields{};
  if (!gmtime_r(&time, &fields)) return "";
  char text[40];
  std::strftime(text, sizeof text, byMonth ? "%B %Y" : "%A %e %B %Y", &fields);
  std::string day(text);
  // "%e" pads a day below 10 with a blank.
  if (std::size_t twice = day.find("  "); twice != std::string::npos) day.erase(twice, 1);
  return day;
}

// One heading an entry (empty where it continues the one before), for the
// files of a folder sorted by date taken.
std::vector<std::string> DayHeadings(CTakenDates* remembered, const std::string& localPath,
                                     const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> headings(entries.size());
  CTakenDates once(1);
  const std::vector<std::int64_t> dates = (remembered ? *remembered : once).DatesOf(localPath, entries);
  std::set<std::string> days;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].IsDirectory()) days.insert(DayOf(dates[i], false));
  const bool byMonth = days.size() > kDaysHeaded;
  std::string last;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].IsDirectory()) continue;
    std::string day = DayOf(dates[i], byMonth);
    if (day != last) headings[i] = day;
    last = day;
  }
  return headings;
}

}  // namespace

CPageAnswer CViewPages::AlbumsPage(const CPageRequest& request) {
  struct Album {
    std::string alias, folder, description;
  };
  std::vector<Album> albums;
  m_site.albums.Visit([&](const std::vector<FolderRecord>& rows) {
    for (const FolderRecord& row : rows) albums.push_back({row.f_alias, row.f_directory, row.f_descript});
  });
  std::string page = PageStart(request, "Albums", "albums", "/");
  // The hearts lead the albums, once there are some.
  std::string tiles = FavouritesTile(VisibleFavourites(m_site, request.linkScope));
  for (const Album& album : albums) {
    if (album.alias.empty()) continue;
    std::string path = "/" + album.alias;
    tiles += FolderTile(path, album.alias, album.description, SummarizeFolder(m_site, album.folder, path));
  }
  // Not "/", which sends a phone from elsewhere back here.
  // The map only for those who may see where photos were taken.
  const std::string map = m_site.HidesPositionFrom(request.remote) ? "" : LoadPageTemplate(kViewAlbumsMapTemplate);
  page += FillPage<kViewAlbumsMainTemplate>(LoadPageTemplate(kViewSizeControlTemplate), map,
                                            OnThisDayStrip(m_site, LocalToday()), tiles,
                                            albums.empty() ? FillPage<kViewEmptyLineTemplate>("No albums yet.") : "");
  return CPageAnswer::Html(page + PageEnd());
}

CPageAnswer CViewPages::FolderPage(const CPageRequest& request) {
  const int sortCode = QueryNumber(request.query, "sort=");
  const std::size_t from = static_cast<std::size_t>(std::max(0, QueryNumber(request.query, "from=")));
  std::string part;
  CGalleryRouter::GetQueryParam(request.query, "part=", part);
  const Listing listing = ViewListing(m_site, request.localPath, sortCode);
  const std::vector<DirectoryEntry>& entries = *listing;
  std::string folderPath = request.path;
  while (folderPath.size() > 1 && folderPath.back() == '/') folderPath.pop_back();

  const std::string viewerQuery = ViewSortQuery(sortCode);
  std::string tiles;
  const std::size_t end = std::min(entries.size(), from + kViewChunk);
  const std::vector<VideoTileFacts> videos =
      VideoPosters(*m_site.decode, m_site.folders.thumbnails, request.localPath, entries, from, end);
  const std::vector<std::string> headings = sortCode == kSortTakenUp || sortCode == kSortTakenDown
                                                ? DayHeadings(m_site.takenDates, request.localPath, entries)
                                                : std::vector<std::string>(entries.size());
  const std::unordered_map<std::string, double> aspects =
      IndexedAspects(m_site, folderPath, request.localPath, entries, from, end);
  for (std::size_t i = from; i < end; ++i) {
    const DirectoryEntry& entry = entries[i];
    std::string path = folderPath + "/" + entry.name;
    if (!headings[i].empty()) tiles += FillPage<kViewDayTemplate>(EscapeHtml(headings[i]));
    if (entry.IsDirectory()) {
      tiles += FolderTile(path, entry.name, "", SummarizeFolder(m_site, request.localPath + "/" + entry.name, path));
    } else if (IsPhotoEntry(entry)) {
      const std::string local = request.localPath + "/" + entry.name;
      auto known = aspects.find(entry.name);
      tiles += PhotoTile(path, entry.name, TagOf(local, path), viewerQuery,
                         known != aspects.end() ? known->second : PhotoAspect(local));
    } else if (IsVideoEntry(entry) && videos[i].poster) {
      tiles += VideoTile(path, entry.name, TagOf(request.localPath + "/" + entry.name, path), videos[i].durationMs,
                         viewerQuery, videos[i].aspect);
    } else {
      // A video without a frame to show is a file like any other; its page
      // still offers the download.
      tiles += FillPage<kViewFileTileTemplate>(EscapeHtml(ViewAddress(path)), EscapeHtml(entry.name));
    }
  }
  if (end < entries.size()) {
    tiles += FillPage<kViewMoreTemplate>(EscapeHtml(ViewAddress(folderPath)), std::to_string(end), SortQuery(sortCode),
                                         std::to_string(entries.size() - end));
  }
  // The script's next chunk: the tiles alone.
  if (part == "1") return CPageAnswer::Html(tiles);

  std::string name = folderPath.substr(folderPath.rfind('/') + 1);
  std::string page = PageStart(request, name, "folder", folderPath);
  const std::string folderAddress = EscapeHtml(ViewAddress(folderPath));
  // The owner at this computer shares the folder with one person.
  std::string forms = request.remote ? "" : FillPage<kViewShareFormTemplate>(folderAddress);
  // A link's guest adds photos and videos from the camera roll, each file
  // posted on its own with its progress; without script, nothing to show.
  if (request.mayAddFiles) forms += FillPage<kViewAddFormTemplate>(folderAddress);
  // The trail above names the folder; the bar of controls is one line.
  page += FillPage<kViewFolderMainTemplate>(
      EscapeHtml(name),
      SortControl(ViewAddress(folderPath) + "/", sortCode) + LoadPageTemplate(kViewSizeControlTemplate) +
          LoadPageTemplate(kViewNamesControlTemplate) + DownloadLinks(folderPath, entries),
      forms, std::to_string(entries.size()), tiles,
      entries.empty() ? FillPage<kViewEmptyLineTemplate>("This folder is empty.") : "");
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

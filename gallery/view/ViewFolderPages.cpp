// The grids of the phone gallery: the albums, and one folder's entries in
// chunks of kViewChunk, sorted as the classic listing sorts them.

#include <algorithm>
#include <ctime>
#include <set>
#include <unordered_map>

#include "catalogue/MediaIndex.h"
#include "gallery/HtmlEscape.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/QueryNumber.h"
#include "gallery/SortEntries.h"
#include "gallery/view/TakenDates.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "gallery/view/ViewPages.h"
#include "gallery/view/ViewTiles.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

constexpr const char* kSizeControl =
    "<div class=sizes role=group aria-label=\"Tile size\">"
    "<button type=button data-size=s aria-label=\"Small tiles\">S</button>"
    "<button type=button data-size=m aria-label=\"Medium tiles\">M</button>"
    "<button type=button data-size=l aria-label=\"Large tiles\">L</button></div>\n";

// Names stay off the photos until asked for; the script keeps the choice.
constexpr const char* kNamesControl =
    "<button type=button class=namesbtn aria-pressed=false>Names</button>\n";

std::string SortQuery(int sortCode) { return sortCode ? "&amp;sort=" + std::to_string(sortCode) : ""; }

// The orders a grid offers, each by its classic code (the view's own for
// the date taken) in the direction it starts in; the current one's link
// turns it round.
struct SortChoice {
  const char* label;
  int code;
};
constexpr SortChoice kSortChoices[] = {
    {"Name", kSortNameUp}, {"Taken", kSortTakenUp}, {"Changed", kSortDateDown}, {"Size", kSortSizeDown},
    {"Type", kSortTypeUp}};

std::string SortControl(const std::string& folderAddress, int sortCode) {
  const int current = sortCode == 0 || sortCode < kSortTakenUp || sortCode > kSortTakenDown ? kSortNameUp : sortCode;
  std::string control = "<nav class=sorts aria-label=\"Sort by\">";
  for (const SortChoice& choice : kSortChoices) {
    const bool chosen = current == choice.code || current == -choice.code;
    const int code = chosen ? -current : choice.code;
    const std::string href = code == kSortNameUp ? folderAddress : folderAddress + "?sort=" + std::to_string(code);
    control += "<a href=\"" + EscapeHtml(href) + "\"";
    if (chosen) control += std::string(" aria-current=true title=\"") + (current < 0 ? "Ascending" : "Descending") + "\"";
    control += ">" + std::string(choice.label);
    if (chosen) control += current < 0 ? " &uarr;" : " &darr;";
    control += "</a>";
  }
  return control + "</nav>\n";
}

// The folder as one ZIP, at its classic album address; its sub-folders'
// files too from the second link.
std::string DownloadLinks(const std::string& folderPath, const std::vector<DirectoryEntry>& entries) {
  if (entries.empty()) return "";
  std::string zip = EscapeHtml(EncodeUrlPath(folderPath)) + "/?action=zip";
  std::string links = "<span class=download><a class=button href=\"" + zip + "\" download>Download all</a>";
  if (std::any_of(entries.begin(), entries.end(), [](const DirectoryEntry& e) { return e.IsDirectory(); }))
    links += " <a class=button href=\"" + zip + "&amp;all=1\" download>With sub-folders</a>";
  return links + "</span>\n";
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
std::vector<std::string> DayHeadings(const std::string& localPath, const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> headings(entries.size());
  const std::vector<std::int64_t> dates = TakenDates().DatesOf(localPath, entries);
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
  page += "<main><h1 class=hidden>Albums</h1>\n";
  page += "<div class=controls>" + std::string(kSizeControl) + "</div>\n";
  page += "<ul class=grid>\n";
  for (const Album& album : albums) {
    if (album.alias.empty()) continue;
    std::string path = "/" + album.alias;
    page += FolderTile(path, album.alias, album.description, SummarizeFolder(m_site, album.folder, path));
  }
  page += "</ul>\n";
  if (albums.empty()) page += "<p class=empty>No albums yet.</p>\n";
  // Not "/", which sends a phone from elsewhere back here.
  page += "<p class=classic><a href=\"/default.htm\">Classic pages</a></p></main>\n";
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
                                                ? DayHeadings(request.localPath, entries)
                                                : std::vector<std::string>(entries.size());
  const std::unordered_map<std::string, double> aspects = IndexedAspects(m_site, folderPath, request.localPath, entries, from, end);
  for (std::size_t i = from; i < end; ++i) {
    const DirectoryEntry& entry = entries[i];
    std::string path = folderPath + "/" + entry.name;
    if (!headings[i].empty()) tiles += "<li class=day><h2>" + EscapeHtml(headings[i]) + "</h2></li>\n";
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
      tiles += "<li class=\"tile file\" style=\"--ar:1\"><a href=\"" + EscapeHtml(ViewAddress(path)) +
               "\"><span class=pic><span class=fileicon aria-hidden=true></span></span><span class=name>" +
               EscapeHtml(entry.name) + "</span></a></li>\n";
    }
  }
  if (end < entries.size()) {
    tiles += "<li class=more><a class=more href=\"" + EscapeHtml(ViewAddress(folderPath)) + "/?from=" +
             std::to_string(end) + SortQuery(sortCode) + "\">More (" + std::to_string(entries.size() - end) +
             " left)</a></li>\n";
  }
  // The script's next chunk: the tiles alone.
  if (part == "1") return CPageAnswer::Html(tiles);

  std::string name = folderPath.substr(folderPath.rfind('/') + 1);
  std::string page = PageStart(request, name, "folder", folderPath);
  // The trail above names the folder; the bar of controls is one line.
  page += "<main><h1 class=hidden>" + EscapeHtml(name) + "</h1>\n";
  page += "<div class=controls>" + SortControl(ViewAddress(folderPath) + "/", sortCode) + kSizeControl +
          kNamesControl + DownloadLinks(folderPath, entries) + "</div>\n";
  // The owner at this computer shares the folder with one person.
  if (!request.remote)
    page += "<form class=sharefolder method=post action=\"" + EscapeHtml(ViewAddress(folderPath)) +
            "/?action=share\"><input type=hidden name=confirm value=yes><button class=button>Share this album"
            "</button></form>\n";
  // A link's guest adds photos and videos from the camera roll, each file
  // posted on its own with its progress; without script, nothing to show.
  if (request.mayAddFiles)
    page += "<form class=addfiles data-action=\"" + EscapeHtml(ViewAddress(folderPath)) +
            "/?action=add\"><label class=button>Add photos<input type=file name=files accept=\"image/*,video/*\" "
            "multiple></label><ul class=uploads aria-live=polite></ul></form>\n";
  page += "<ul class=grid id=grid data-count=" + std::to_string(entries.size()) + ">\n" + tiles + "</ul>\n";
  if (entries.empty()) page += "<p class=empty>This folder is empty.</p>\n";
  page += "</main>\n";
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

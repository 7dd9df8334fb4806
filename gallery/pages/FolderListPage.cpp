// The listing frame of a folder page: one page of the folder's entries as
// a grid of two columns, with the photo list for the page's script, sort
// and page links, the page counter and the breadcrumb trail.

#include <algorithm>
#include <string>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/media/FileKinds.h"
#include "gallery/pages/GalleryPages.h"
#include "gallery/HtmlEscape.h"
#include "gallery/QueryNumber.h"
#include "gallery/SortEntries.h"
#include "gallery/PageTemplates.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "gallery/media/video/VideoFormat.h"

namespace velto {

namespace {

constexpr int kEntriesPerPage = 12;
constexpr int kEntriesPerPageAll = 100;
constexpr int kMinimumCells = 12;
constexpr std::size_t kListingMargin = 2048;
constexpr std::size_t kPagerMargin = 1024;

constexpr const char* kGridStart =
    "              <TR>\r\n                <TD >\r\n                  <TABLE cellspacing=\"2\" cellpadding=\"2\" "
    "width=100%>\r\n";
constexpr const char* kRowStart = "                    <TR>\r\n";
constexpr const char* kRowEnd = "                    </TR>\r\n";
constexpr const char* kEmptyCell = "                      <TD class=thumb1></TD>\r\n";
constexpr const char* kGridEnd = "                  </TABLE>\r\n";
constexpr const char* kPageEnd = "            </TD></TR></TBODY></TABLE>\r\n</BODY></HTML> ";

// Positions count from 0 in the sorted entries, page numbers from 1.
struct PageRange {
  std::size_t first = 0;
  std::size_t end = 0;  // one past the last position, may pass the entries
  int shown = 1;
  int count = 1;
};

// The requested page must be at least 1: a lower one would make shown - 1 negative, and the cast
// would turn it into a huge position. A page past the last becomes the last.
PageRange RangeOf(std::size_t entries, int perPage, int requested) {
  PageRange range;
  // Rounded up: 25 entries at 12 a page give 36 / 12 = 3 pages, and page 3 covers positions 24 to
  // 35. An empty folder counts as one page, so shown stays 1.
  range.count = entries == 0 ? 1 : static_cast<int>((entries + perPage - 1) / perPage);
  range.shown = std::min(requested, range.count);
  range.first = static_cast<std::size_t>(range.shown - 1) * perPage;
  range.end = range.first + perPage;
  return range;
}

// Writes the script variables for this page of the listing: the folder's address, the photo names,
// their number and the starting index. Photos are numbered among themselves, so a folder followed
// by two photos gives image_list[0] and [1], an image_size of 2 and an image_index of -1, because
// the first entry is no photo.
std::string PhotoListScript(const std::string& path, const std::vector<DirectoryEntry>& entries,
                            const PageRange& range) {
  std::string script = "var image_loc = \"" + EscapeScriptString(EncodeUrlPath(path)) + "/\";\r\n";
  int photos = 0;
  for (std::size_t i = range.first; i < range.end && i < entries.size(); ++i) {
    if (!IsPhotoEntry(entries[i])) continue;
    script += "image_list[" + std::to_string(photos++) + "] = \"" + EscapeScriptString(entries[i].name) + "\";\r\n";
  }
  script += "var image_size = " + std::to_string(photos) + ";\r\n";
  bool firstIsPhoto = range.first < entries.size() && IsPhotoEntry(entries[range.first]);
  script += firstIsPhoto ? "var image_index = 0;\r\n" : "var image_index = -1;\r\n";
  return script;
}

struct ColumnLinks {
  std::string link[3];
  std::string arrow[3];
};

// Name, size and date; a column sorted ascending links its descending
// order, every other case links the ascending one.
ColumnLinks MakeColumnLinks(const std::string& linkPath, int code) {
  // The key names the column and the sign the direction, negative being ascending. With code 1 the
  // name column links to -1 and shows an arrow, while the size column links to -2 and shows none.
  static constexpr int kColumnKeys[3] = {1, 2, 4};
  ColumnLinks columns;
  for (int c = 0; c < 3; ++c) {
    int key = kColumnKeys[c];
    int target = code == -key ? key : -key;
    columns.link[c] = "javascript:checkpg('" + linkPath + "?sort=" + std::to_string(target) + "')";
    if (code == key || code == -key) columns.arrow[c] = code > 0 ? "&#9660" : "&#9650";
  }
  return columns;
}

// Carries the sort code along, so turning the page keeps the order. The ampersand is written as an
// entity because the link lands in an href attribute.
std::string PageLink(const std::string& linkPath, int page, int code) {
  return "javascript:checkpg('" + linkPath + "?page=" + std::to_string(page) + "&amp;sort=" + std::to_string(code) +
         "')";
}

std::string PreviousControl(const std::string& linkPath, const PageRange& range, int code) {
  // The first page has nowhere to go back to, so it shows the plain image without a link;
  // NextControl does the same on the last page.
  if (range.shown <= 1) return "<IMG name=img21 class=img alt=\"Previous Page\" src=\"/images/show_up1.png\">";
  return "<A href=\"" + PageLink(linkPath, range.shown - 1, code) +
         "\" onmouseover=\"document.images['img21'].src='/images/show_up.png'\" "
         "onmouseout=\"document.images['img21'].src='/images/show_up0.png'\">"
         "<IMG name=img21 class=img alt=\"Previous Page\" src=\"/images/show_up0.png\"></A>";
}

std::string NextControl(const std::string& linkPath, const PageRange& range, int code) {
  if (range.shown >= range.count) return "<IMG name=img22 class=img alt=\"Next Page\" src=\"/images/show_next1.png\">";
  return "<A href=\"" + PageLink(linkPath, range.shown + 1, code) +
         "\" onmouseover=\"document.images['img22'].src='/images/show_next.png'\" "
         "onmouseout=\"document.images['img22'].src='/images/show_next0.png'\">"
         "<IMG name=img22 class=img alt=\"Next Page\" src=\"/images/show_next0.png\"></A>";
}

// The thumbnails of the page's photos and the posters of its videos, asked
// for together so they are made in parallel; a photo of size 0 shows itself
// and needs none, an empty video has no frame to show.
std::vector<ThumbnailJob> ThumbnailJobs(const std::string& localPath, const std::vector<DirectoryEntry>& entries,
                                        const PageRange& range, std::vector<int>& jobOfEntry) {
  std::vector<ThumbnailJob> jobs;
  // Indexed by position in the whole listing, not in the page; -1 marks an entry without a job,
  // which includes all those outside the range.
  jobOfEntry.assign(entries.size(), -1);
  for (std::size_t i = range.first; i < range.end && i < entries.size(); ++i) {
    const bool video = !entries[i].IsDirectory() && IsVideoName(entries[i].name);
    if (!(IsPhotoEntry(entries[i]) || video) || entries[i].size == 0) continue;
    // Taken before the push, so it is the index the new job is about to get.
    jobOfEntry[i] = static_cast<int>(jobs.size());
    // The thumbnail maker percent-decodes the path: a "%" in a name must stay one.
    const std::string photoPath = localPath + "/" + entries[i].name;
    // Only the path handed to the maker is escaped; the thumbnail's name is made from the path as
    // it stands.
    jobs.push_back({EscapePercentSigns(photoPath), kListingThumbnail.name(photoPath, entries[i])});
  }
  return jobs;
}

}  // namespace

// Answers one page of a folder's listing. The order of steps matters: entries are read and sorted
// before the range is applied, since the script, the label, the jobs and the cells all go by
// position in the sorted list. The thumbnails are made before the grid is written, because each
// cell picks its picture by its job's result.
CPageAnswer CGalleryPages::FolderListPage(const std::string& cookieTheme, const std::string& localPath,
                                          const std::string& path, const std::string& query,
                                          const std::string& pageType) {
  bool all = pageType == "all";
  int perPage = all ? kEntriesPerPageAll : kEntriesPerPage;
  // Keeps to RangeOf's lower bound of 1, whatever number the query gives.
  int requested = std::max(1, QueryNumber(query, "page="));

  bool mediaOnly = m_site.Settings().AlbumsOnly();
  std::vector<DirectoryEntry> entries;
  ReadDirectoryEntries(localPath, mediaOnly, entries);
  // The links below carry the code that SortEntries returns, not the one the query asked for, so
  // the arrows agree with it.
  int code = SortEntries(entries, QueryNumber(query, "sort="));
  PageRange range = RangeOf(entries.size(), perPage, requested);

  std::string script = PhotoListScript(path, entries, range);
  // The position is checked first because an empty folder has no entry at range.first; its label
  // is then a blank.
  bool firstIsPhoto = range.first < entries.size() && IsPhotoEntry(entries[range.first]);
  std::string label = firstIsPhoto ? "/ " + EscapeHtml(entries[range.first].name) : "&nbsp;";
  std::string switchImage = all ? "<IMG class=img alt=\"12 per page\" src=\"/images/list_1.gif\">"
                                : "<IMG class=img alt=\"100 per page\" src=\"/images/list_2.gif\">";
  std::string trail;
  std::string sizeSwitch;
  std::string upTarget;
  FolderBreadcrumbs(path, switchImage, trail, sizeSwitch, upTarget);
  std::string upScript = EscapeScriptString(upTarget);

  // Percent-encoded as an address first, then escaped for the script string inside a link, which
  // is where the column and page links put it.
  std::string linkPath = EscapeLinkScriptString(EncodeUrlPath(path));
  ColumnLinks columns = MakeColumnLinks(linkPath, code);
  std::string styleSheet = CGalleryRouter::ThemeStyleSheet(cookieTheme);
  if (styleSheet.empty()) styleSheet = "ts_blue.css";
  const char* scrolling = all && entries.size() > static_cast<std::size_t>(kMinimumCells) ? "yes" : "no";

  // The margin grows with the outside texts, so a deep folder's trail never
  // cuts the page short.
  std::size_t margin = kListingMargin + script.size() + trail.size() + label.size() + upScript.size() +
                       sizeSwitch.size() + 3 * columns.link[0].size();
  std::string page = FormatPage<kFolderListTemplate>(
      margin, styleSheet.c_str(), script.c_str(), trail.c_str(), label.c_str(), upScript.c_str(), scrolling,
      columns.link[0].c_str(), columns.arrow[0].c_str(), columns.link[1].c_str(), columns.arrow[1].c_str(),
      columns.link[2].c_str(), columns.arrow[2].c_str(), sizeSwitch.c_str());

  std::vector<int> jobOfEntry;
  std::vector<ThumbnailJob> jobs = ThumbnailJobs(localPath, entries, range, jobOfEntry);
  // From here on jobs must not grow or be reordered: jobOfEntry holds indexes into it, and the
  // cells are given pointers to its elements.
  if (!jobs.empty())
    CThumbnailMaker(*m_site.decode, m_site.folders.thumbnails, kListingThumbnail, m_site.raw).MakeAll(jobs);

  page += kGridStart;
  int photoCounter = 0;
  int cellCounter = 0;
  int cells = 0;
  int inRow = 0;
  // Runs past the last entry on purpose, so that a short page is filled up with empty cells.
  for (std::size_t i = range.first; i < range.end; ++i) {
    bool entry = i < entries.size();
    // With 100 a page, 3 entries give 12 cells, 9 of them empty, while 20 entries stop at 20. With
    // 12 a page the loop's own end comes first, so the grid has 12 cells.
    if (!entry && cells >= kMinimumCells) break;
    if (inRow == 0) page += kRowStart;
    if (entry) {
      const ThumbnailJob* job = jobOfEntry[i] >= 0 ? &jobs[static_cast<std::size_t>(jobOfEntry[i])] : nullptr;
      FolderCell("folder.gif", page, path, photoCounter, cellCounter, m_site.folders.webRoot, entries[i], job);
    } else {
      page += kEmptyCell;
    }
    ++cells;
    if (++inRow == 2) {
      page += kRowEnd;
      inRow = 0;
    }
  }
  // An odd number of cells leaves a row open: 13 entries in the view of 100 end with one cell in
  // the seventh row, which gets an empty neighbour and its end tag.
  if (inRow == 1) {
    page += kEmptyCell;
    page += kRowEnd;
  }
  page += kGridEnd;

  // An empty folder reads 0/0, although RangeOf counts it as page 1 of 1.
  std::string counter = entries.empty() ? "&nbsp;Page:0/0&nbsp;"
                                        : "&nbsp;Page:" + std::to_string(range.shown) + "/" +
                                              std::to_string(range.count) + "&nbsp;";
  std::string previous = PreviousControl(linkPath, range, code);
  std::string next = NextControl(linkPath, range, code);
  // The two controls hold the folder's address and can be long, so their sizes are added to the
  // margin; the counter is short enough for the fixed part.
  page += FormatPage<kPagerTemplate>(kPagerMargin + previous.size() + next.size(), previous.c_str(), counter.c_str(),
                                     next.c_str());
  page += kPageEnd;
  return CPageAnswer::Html(page);
}

}  // namespace velto

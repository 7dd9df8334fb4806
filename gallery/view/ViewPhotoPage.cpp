// The phone gallery's viewer: one photo filling the screen, sent at the
// screen's size by the page's script (at 2048 px without it), with its
// controls over it: back to the folder, the previous and next photo of the
// folder in its sorting (of the timeline, across albums, when opened from
// it), the details, the original as a download and the slide show, and its
// heart. Below the photo: its tag, its details, and for this computer the
// tag form, delete and the cover.

#include <algorithm>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/QueryNumber.h"
#include "gallery/finding/TagKey.h"
#include "gallery/finding/TagPlace.h"
#include "gallery/view/ViewDetails.h"
#include "gallery/view/ViewPages.h"
#include "platform/FileInfo.h"

namespace velto {

namespace {

// Without script the viewer cannot know the screen: a size that fills a
// desktop screen and is still a fraction of a large photo.
constexpr int kScriptlessFit = 2048;

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string JsonString(std::string_view text) { return "\"" + EscapeScriptString(text) + "\""; }

}  // namespace

std::string CViewPages::TagOf(const std::string& localPath, const std::string& path) const {
  FileInfo entry = GetFileInfo(localPath);
  if (!entry.exists) return "";
  TagKey key = MakeTagKey(entry, TagNameSegment(path));
  key.place = TagPlaceOf(m_site, path, localPath);
  std::string tag;
  std::string ignored;
  m_site.catalog.GetTag(key.createKey, key.modifyKey, key.nameKey, key.place, tag, ignored);
  return tag;
}

std::string CViewPages::DetailsOf(const CPageRequest& request) const {
  const CSettings settings = m_site.Settings();
  return DetailsList(request.localPath,
                     {settings.MapUrl(), !request.remote || settings.RemoteSeesPosition(), m_site.raw});
}

namespace {

// The viewer's page carries the names this far on either side of its
// photo; its script asks for more as it steps near the end of them.
constexpr std::size_t kNamesAround = 250;
constexpr std::size_t kNamesAsked = 2 * kNamesAround + 1;

// The folder's photos and videos in the grid's order: their names, and
// which of them are videos.
struct Sequence {
  std::vector<std::string> names;
  std::vector<std::size_t> videos;
};

Sequence SequenceOf(const CSite& site, const std::string& folderLocal, int sortCode) {
  Sequence sequence;
  const Listing listing = ViewListing(site, folderLocal, sortCode);
  for (const DirectoryEntry& entry : *listing) {
    if (!IsPhotoOrVideoEntry(entry)) continue;
    if (IsVideoEntry(entry)) sequence.videos.push_back(sequence.names.size());
    sequence.names.push_back(entry.name);
  }
  return sequence;
}

// "start":…,"total":…,"names":[…],"videos":[…] of the names from..to, the
// videos by their place in the whole sequence.
std::string SequenceSlice(const Sequence& sequence, std::size_t from, std::size_t to) {
  std::string json = "\"start\":" + std::to_string(from) + ",\"total\":" + std::to_string(sequence.names.size()) +
                     ",\"names\":[";
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) json += ",";
    json += JsonString(EncodeUrlPath(sequence.names[i]));
  }
  json += "],\"videos\":[";
  bool first = true;
  for (std::size_t i : sequence.videos) {
    if (i < from || i >= to) continue;
    json += (first ? "" : ",") + std::to_string(i);
    first = false;
  }
  return json + "]";
}

}  // namespace

CPageAnswer CViewPages::SequenceNames(const CPageRequest& request) {
  const int sortCode = QueryNumber(request.query, "sort=");
  const Sequence sequence = SequenceOf(m_site, FolderOf(request.localPath), sortCode);
  const std::size_t from =
      std::min(sequence.names.size(), static_cast<std::size_t>(std::max(0, QueryNumber(request.query, "from="))));
  CPageAnswer answer =
      CPageAnswer::Html("{" + SequenceSlice(sequence, from, std::min(sequence.names.size(), from + kNamesAsked)) + "}");
  answer.contentType = "application/json";
  return answer;
}

namespace {

// Where the viewer's controls lead and what its script steps through.
struct ViewerSteps {
  std::string back;
  const char* backLabel;
  std::string place;  // "3 / 40", or the photo's month in the timeline
  std::string previous;
  std::string next;
  std::string json;
};

ViewerSteps FolderSteps(const CSite& site, const CPageRequest& request) {
  const int sortCode = QueryNumber(request.query, "sort=");
  const std::string folderPath = FolderOf(request.path);
  const std::string name = request.path.substr(request.path.rfind('/') + 1);
  // The folder's videos step in the same sequence; the script opens their
  // players instead of showing them here.
  Sequence sequence = SequenceOf(site, FolderOf(request.localPath), sortCode);
  std::vector<std::string>& photos = sequence.names;
  const auto named = std::find(photos.begin(), photos.end(), name);
  const std::size_t index = named == photos.end() ? 0 : static_cast<std::size_t>(named - photos.begin());
  if (photos.empty()) photos.push_back(name);
  const std::string sortQuery = ViewSortQuery(sortCode);
  auto photoAddress = [&](std::size_t i) {
    return ViewAddress(folderPath == "/" ? "/" + photos[i] : folderPath + "/" + photos[i]) + sortQuery;
  };
  const std::size_t from = index > kNamesAround ? index - kNamesAround : 0;
  return {ViewAddress(folderPath == "/" ? "" : folderPath) + "/" + sortQuery,
          "Back to the folder",
          std::to_string(index + 1) + " / " + std::to_string(photos.size()),
          photoAddress((index + photos.size() - 1) % photos.size()),
          photoAddress((index + 1) % photos.size()),
          "{\"folder\":" + JsonString(EncodeUrlPath(folderPath == "/" ? "" : folderPath)) +
              ",\"sort\":" + std::to_string(sortCode) + ",\"index\":" + std::to_string(index) + "," +
              SequenceSlice(sequence, from, std::min(photos.size(), index + kNamesAround + 1)) + "}"};
}

// Opened from the timeline: its neighbours there, across albums; at either
// end of the timeline a step leads back to it.
ViewerSteps TimelineSteps(const TimelineAround& around, const std::string& path) {
  const std::string back = "/view/timeline?start=" + EncodeUrlPath(path);
  const std::size_t index = around.index;
  const std::size_t count = around.addresses.size();
  auto step = [&](std::size_t i) { return ViewAddress(around.addresses[i]) + "?in=timeline"; };
  return {back,
          "Back to the timeline",
          around.months[index],
          index > 0 ? step(index - 1) : back,
          index + 1 < count ? step(index + 1) : back,
          "{\"folder\":\"\",\"sort\":0,\"index\":" + std::to_string(index) + ",\"start\":0,\"total\":" +
              std::to_string(count) + ",\"timeline\":true," + TimelineNamesJson(around) + "}"};
}

}  // namespace

CPageAnswer CViewPages::PhotoPage(const CPageRequest& request, const std::string& notice) {
  const std::string name = request.path.substr(request.path.rfind('/') + 1);
  std::string in;
  CGalleryRouter::GetQueryParam(request.query, "in=", in);
  std::optional<TimelineAround> around;
  if (in == "timeline") around = TimelineAroundPhoto(m_site, request, kTimelineNames);
  const ViewerSteps steps = around ? TimelineSteps(*around, request.path) : FolderSteps(m_site, request);
  const std::string tag = TagOf(request.localPath, request.path);
  const std::string address = ViewAddress(request.path);
  const std::string alt = EscapeHtml(tag.empty() ? name : name + ": " + tag);

  std::string page = PageStart(request, name, "viewer photoview", FolderOf(request.path));
  const std::string shown = EscapeHtml(address);
  page += FillPage<kViewPhotoStageTemplate>(alt, shown, alt, shown, std::to_string(kScriptlessFit),
                                            EscapeHtml(steps.back), steps.backLabel, EscapeHtml(steps.place),
                                            HeartOf(request), EscapeHtml(EncodeUrlPath(request.path)),
                                            EscapeHtml(steps.previous), EscapeHtml(steps.next), EscapeHtml(name));
  page += FillPage<kViewPhotoToolsTemplate>(
      notice.empty() ? "" : FillPage<kViewNoticeTemplate>(EscapeHtml(notice)),
      FillPage<kViewTagLineTemplate>(EscapeHtml(tag)), DetailsOf(request),
      request.remote ? "" : FillPage<kViewPhotoFormsTemplate>(shown, EscapeHtml(tag), shown) + CoverForm(request),
      steps.json);
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

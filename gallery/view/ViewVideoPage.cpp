// The phone gallery's player: a video played from its original file, which
// the server sends in ranges as the player seeks. What a browser can play
// differs by browser, so the page's script waits for the player's verdict
// (the source's or the player's error) and only then shows a line and the
// download in its place. Its previous and next are the folder's photos and
// videos in the grid's order, as the photo viewer steps.

#include <string_view>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/QueryNumber.h"
#include "gallery/media/PhotoFile.h"
#include "gallery/media/PhotoFormat.h"
#include "gallery/media/video/VideoCodecs.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/view/ViewPages.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

std::string_view ExtensionOf(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// The media type the player is offered, by the name's extension.
const char* VideoType(std::string_view name) {
  struct Kind {
    const char* extension;
    const char* type;
  };
  static constexpr Kind kKinds[] = {{"mp4", "video/mp4"},         {"m4v", "video/mp4"},
                                    {"webm", "video/webm"},       {"mov", "video/quicktime"},
                                    {"mkv", "video/x-matroska"},  {"avi", "video/x-msvideo"}};
  for (const Kind& kind : kKinds) {
    if (EqualsNoCase(ExtensionOf(name), kind.extension)) return kind.type;
  }
  return "application/octet-stream";
}

// A QuickTime file whose streams browsers decode is offered as MP4, the
// same ISO media, since most browsers refuse the QuickTime type unseen.
const char* OfferedType(const std::string& localPath, std::string_view name) {
  const char* type = VideoType(name);
  if (!EqualsNoCase(ExtensionOf(name), "mov")) return type;
  CPhotoFile file;
  if (file.Open(localPath) != PhotoRead::Read) return type;
  const std::vector<unsigned char> start = file.ReadStart(kPhotoSignatureBytes);
  const VideoContainer container =
      VideoContainerOf(std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
  if (container != VideoContainer::IsoMedia) return type;
  VideoStreams streams;
  return ProbeVideoStreams(file.Descriptor(), container, streams) && PlaysAsMp4(streams) ? "video/mp4" : type;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("") : path.substr(0, slash);
}

}  // namespace

CPageAnswer CViewPages::VideoPage(const CPageRequest& request) {
  const std::string name = request.path.substr(request.path.rfind('/') + 1);
  const std::string folderPath = FolderOf(request.path);
  const std::string original = EscapeHtml(EncodeUrlPath(request.path));
  const std::string poster = EscapeHtml(ViewAddress(request.path)) + "?size=" + std::to_string(kTileBoxes[2]);
  const std::string tag = TagOf(request.localPath, request.path);
  const int sortCode = QueryNumber(request.query, "sort=");
  const std::string sortQuery = ViewSortQuery(sortCode);
  std::vector<std::string> shown;
  std::size_t index = 0;
  const std::size_t slash = request.localPath.rfind('/');
  const std::string folderLocal = slash == std::string::npos ? request.localPath : request.localPath.substr(0, slash);
  const Listing listing = ViewListing(m_site, folderLocal, sortCode);
  for (const DirectoryEntry& entry : *listing) {
    if (!IsPhotoOrVideoEntry(entry)) continue;
    if (entry.name == name) index = shown.size();
    shown.push_back(entry.name);
  }
  if (shown.empty()) shown.push_back(name);
  auto address = [&](std::size_t i) { return ViewAddress(folderPath + "/" + shown[i % shown.size()]) + sortQuery; };

  std::string page = PageStart(request, name, "viewer", folderPath.empty() ? "/" : folderPath);
  // preload=metadata: the player asks for the first range only, not the
  // whole file, until it is played. A type it cannot play is an error of
  // its <source>, one it fails to decode the player's own.
  page += FillPage<kViewVideoStageTemplate>(poster, original, OfferedType(request.localPath, name), original);
  // Opened from the timeline, it steps to its neighbours there.
  std::string in;
  CGalleryRouter::GetQueryParam(request.query, "in=", in);
  const std::optional<TimelineAround> around =
      in == "timeline" ? TimelineAroundPhoto(m_site, request, 1) : std::nullopt;
  if (around) {
    const std::size_t at = around->index;
    const std::string back = "/view/timeline?start=" + EncodeUrlPath(request.path);
    auto step = [&](std::size_t i) { return ViewAddress(around->addresses[i]) + "?in=timeline"; };
    page += ViewSteps("Photos", at > 0 ? step(at - 1) : back, around->months[at],
                      at + 1 < around->addresses.size() ? step(at + 1) : back);
  } else {
    page += ViewSteps("Photos", address(index + shown.size() - 1),
                      std::to_string(index + 1) + " / " + std::to_string(shown.size()), address(index + 1));
  }
  page += FillPage<kViewVideoToolsTemplate>(
      EscapeHtml(name), tag.empty() ? "" : FillPage<kViewTagLineTemplate>(EscapeHtml(tag)), original,
      EscapeHtml(ViewAddress(folderPath)), EscapeHtml(around ? std::string() : sortQuery));
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

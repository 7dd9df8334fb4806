// The phone gallery's player: a video played from its original file, which
// the server sends in ranges as the player seeks. What a browser can play
// differs by browser, so the page's script asks it (canPlayType, and the
// player's error) and in its place shows a line and the download. Its
// previous and next are the folder's other videos in the grid's order.

#include <string_view>

#include "gallery/HtmlEscape.h"
#include "gallery/QueryNumber.h"
#include "gallery/SizedPhotoClass.h"
#include "gallery/ViewPages.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

// The media type a browser is asked about, by the name's extension.
const char* VideoType(std::string_view name) {
  struct Kind {
    const char* extension;
    const char* type;
  };
  static constexpr Kind kKinds[] = {{"mp4", "video/mp4"},         {"m4v", "video/mp4"},
                                    {"webm", "video/webm"},       {"mov", "video/quicktime"},
                                    {"mkv", "video/x-matroska"},  {"avi", "video/x-msvideo"}};
  std::size_t dot = name.rfind('.');
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  for (const Kind& kind : kKinds) {
    if (EqualsNoCase(extension, kind.extension)) return kind.type;
  }
  return "application/octet-stream";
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
  std::vector<std::string> videos;
  std::size_t index = 0;
  const std::size_t slash = request.localPath.rfind('/');
  const std::string folderLocal = slash == std::string::npos ? request.localPath : request.localPath.substr(0, slash);
  for (const DirectoryEntry& entry : ViewEntries(m_site, folderLocal, sortCode)) {
    if (!IsViewVideo(entry)) continue;
    if (entry.name == name) index = videos.size();
    videos.push_back(entry.name);
  }
  if (videos.empty()) videos.push_back(name);
  auto videoAddress = [&](std::size_t i) { return ViewAddress(folderPath + "/" + videos[i % videos.size()]) + sortQuery; };

  std::string page = PageStart(request, name, "viewer", folderPath.empty() ? "/" : folderPath);
  // preload=metadata: the player asks for the first range only, not the
  // whole file, until it is played. The source is the element's own, not
  // a <source>, so that a failure is the element's error event.
  page += "<main class=stage id=stage><video id=video controls playsinline preload=metadata poster=\"" + poster +
          "\" data-type=\"" + VideoType(name) + "\" src=\"" + original + "\"></video><p id=unplayable class=unplayable hidden>This browser cannot play this video. "
          "<a href=\"" + original + "\" download>Download it</a> to play it on this device.</p></main>\n";
  page += ViewSteps("Videos", videoAddress(index + videos.size() - 1), index, videos.size(), videoAddress(index + 1));
  page += "<section class=tools><h1 id=name>" + EscapeHtml(name) + "</h1>\n";
  if (!tag.empty()) page += "<p class=tag id=tag>" + EscapeHtml(tag) + "</p>\n";
  page += "<div class=actions><a id=original class=button href=\"" + original +
          "\" download>Original</a><a class=button href=\"" + EscapeHtml(ViewAddress(folderPath)) +
          "/" + EscapeHtml(sortQuery) + "\">Folder</a></div>\n</section>\n";
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

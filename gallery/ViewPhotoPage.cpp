// The phone gallery's viewer: one photo filling the screen, sent at the
// screen's size by the page's script (at 2048 px without it), with its
// controls over it: back to the folder, the previous and next photo of the
// folder in its sorting, the details, the original as a download and the
// slide show. Below the photo: its tag, its details, and for this computer
// the tag form and delete.

#include "gallery/HtmlEscape.h"
#include "gallery/QueryNumber.h"
#include "gallery/TagKey.h"
#include "gallery/TagPlace.h"
#include "gallery/ViewDetails.h"
#include "gallery/ViewPages.h"
#include "platform/FileInfo.h"

namespace velto {

namespace {

// Without script the viewer cannot know the screen: a size that fills a
// desktop screen and is still a fraction of a large photo.
constexpr int kScriptlessFit = 2048;

// Used for album addresses and local paths alike: "/trip/a.jpg" gives "/trip", while "/a.jpg" and
// a bare "a.jpg" both give "/".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// For text inside a script element, where browsers do not decode HTML entities, so EscapeHtml
// would leave its entities in the names.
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

CPageAnswer CViewPages::PhotoPage(const CPageRequest& request, const std::string& notice) {
  const int sortCode = QueryNumber(request.query, "sort=");
  const std::string folderPath = FolderOf(request.path);
  const std::string folderLocal = FolderOf(request.localPath);
  const std::string name = request.path.substr(request.path.rfind('/') + 1);
  // The folder's videos step in the same sequence; the script opens their
  // players instead of showing them here.
  std::vector<std::string> photos;
  std::vector<std::size_t> videos;
  std::size_t index = 0;
  const Listing listing = ViewListing(m_site, folderLocal, sortCode);
  for (const DirectoryEntry& entry : *listing) {
    if (!IsViewMedia(entry)) continue;
    if (entry.name == name) index = photos.size();
    if (IsViewVideo(entry)) videos.push_back(photos.size());
    photos.push_back(entry.name);
  }
  if (photos.empty()) photos.push_back(name);
  const std::string folderAddress = ViewAddress(folderPath == "/" ? "" : folderPath) + "/";
  const std::string sortQuery = ViewSortQuery(sortCode);
  auto photoAddress = [&](std::size_t i) { return ViewAddress(folderPath == "/" ? "/" + photos[i] : folderPath + "/" + photos[i]); };
  const std::size_t previous = (index + photos.size() - 1) % photos.size();
  const std::size_t next = (index + 1) % photos.size();
  const std::string tag = TagOf(request.localPath, request.path);
  const std::string address = ViewAddress(request.path);
  const std::string alt = EscapeHtml(tag.empty() ? name : name + ": " + tag);

  std::string page = PageStart(request, name, "viewer photoview", folderPath);
  page += "<main class=stage id=stage><img id=photo class=lazy alt=\"" + alt + "\" data-base=\"" +
          EscapeHtml(address) + "\"><noscript><img class=still alt=\"" + alt + "\" src=\"" + EscapeHtml(address) +
          "?fit=" + std::to_string(kScriptlessFit) + "\"></noscript>\n";
  page += "<div class=\"overlay top\"><a id=back class=ctl href=\"" + EscapeHtml(folderAddress + sortQuery) +
          "\" aria-label=\"Back to the folder\">&larr;</a><span id=counter>" + std::to_string(index + 1) + " / " +
          std::to_string(photos.size()) +
          "</span><a id=info class=ctl href=\"#tools\" aria-label=Details>i</a><a id=original class=ctl href=\"" +
          EscapeHtml(EncodeUrlPath(request.path)) +
          "\" download aria-label=\"Download the original\">&#8615;</a><button type=button id=play class=ctl "
          "aria-label=\"Slide show\">&#9654;</button></div>\n";
  page += "<a id=prev class=\"overlay ctl side\" rel=prev href=\"" + EscapeHtml(photoAddress(previous) + sortQuery) +
          "\" aria-label=Previous>&lsaquo;</a><a id=next class=\"overlay ctl side\" rel=next href=\"" +
          EscapeHtml(photoAddress(next) + sortQuery) + "\" aria-label=Next>&rsaquo;</a>\n";
  page += "<div class=\"overlay bottom\"><h1 id=name>" + EscapeHtml(name) + "</h1></div></main>\n";
  page += "<section class=tools id=tools>\n";
  if (!notice.empty()) page += "<p class=notice role=status>" + EscapeHtml(notice) + "</p>\n";
  page += "<p class=tag id=tag>" + EscapeHtml(tag) + "</p>\n";
  page += "<details class=details id=details><summary>Details</summary><div id=facts>" + DetailsOf(request) +
          "</div></details>\n";
  if (!request.remote) {
    page += "<form id=tagform class=tagform method=post action=\"" + EscapeHtml(address) +
            "?action=tag\"><label for=tagfield>Tag</label><input id=tagfield name=tag maxlength=250 value=\"" +
            EscapeHtml(tag) + "\"><button class=button>Save tag</button></form>\n";
    page += "<form id=delform method=post action=\"" + EscapeHtml(address) +
            "?action=delete\"><input type=hidden name=confirm value=ask><button class=\"button danger\">Delete"
            "</button></form>\n";
  }
  page += "</section>\n<script type=application/json id=photos>{\"folder\":" +
          JsonString(EncodeUrlPath(folderPath == "/" ? "" : folderPath)) + ",\"sort\":" + std::to_string(sortCode) +
          ",\"index\":" + std::to_string(index) + ",\"names\":[";
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (i) page += ",";
    page += JsonString(EncodeUrlPath(photos[i]));
  }
  page += "],\"videos\":[";
  for (std::size_t i = 0; i < videos.size(); ++i) page += (i ? "," : "") + std::to_string(videos[i]);
  page += "]}</script>\n";
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

// The road of a "/view/" request: the page's style sheet, script and app
// manifest, the albums, a folder's grid, the favourites, a photo's viewer
// or one of its sizes, a video's player; and the changes, a tag, a
// deletion, a heart and a cover, each behind CPageRequest::mayChange.

#include "gallery/FileDeletion.h"
#include "gallery/HtmlEscape.h"
#include "gallery/NameValuePairs.h"
#include "gallery/PageTemplates.h"
#include "gallery/finding/TagKey.h"
#include "gallery/finding/TagPlace.h"
#include "gallery/view/ViewPages.h"
#include "platform/AsciiCase.h"
#include "platform/FileInfo.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

CPageAnswer Asset(const PageTemplate& asset, const char* type) {
  CPageAnswer answer;
  LoadTemplate(asset.number, answer.body);
  answer.contentType = type;
  answer.noCache = false;
  answer.extraHeaders = "Cache-Control: max-age=3600\r\n";
  return answer;
}

CPageAnswer Text(int status, const std::string& text) { return CPageAnswer::Text(status, text); }

std::string FormField(std::span<const char> body, std::string_view name) {
  return DecodeFormValue(PairValue(std::string_view(body.data(), body.size()), '&', name).value_or(""), true);
}

}  // namespace

// The view's addresses, first match answers: the albums' address with its
// assets, a folder, the search, the timeline, the favourites (an album of
// any of these names comes first), and a photo's or a video's own.
const CViewPages::Route CViewPages::kRoutes[] = {
    {[](const CPageRequest& r) { return r.path == "/"; },
     [](CViewPages& pages, const CPageRequest& r) -> std::optional<CPageAnswer> { return pages.AlbumsOrAsset(r); }},
    {[](const CPageRequest& r) { return r.kind == PathKind::kAlbumFolder; },
     [](CViewPages& pages, const CPageRequest& r) -> std::optional<CPageAnswer> { return pages.FolderPage(r); }},
    {[](const CPageRequest& r) { return r.path == "/search" && r.kind != PathKind::kAlbumFile; },
     [](CViewPages& pages, const CPageRequest& r) -> std::optional<CPageAnswer> { return pages.SearchPage(r); }},
    {[](const CPageRequest& r) { return r.path == "/timeline" && r.kind != PathKind::kAlbumFile; },
     [](CViewPages& pages, const CPageRequest& r) -> std::optional<CPageAnswer> { return pages.TimelinePage(r); }},
    {[](const CPageRequest& r) {
       return (r.path == "/favourites" || r.path == "/favourites/") && r.kind != PathKind::kAlbumFile;
     },
     [](CViewPages& pages, const CPageRequest& r) -> std::optional<CPageAnswer> { return pages.FavouritesPage(r); }},
    {[](const CPageRequest& r) { return r.kind == PathKind::kAlbumFile; },
     [](CViewPages& pages, const CPageRequest& r) { return pages.MediaFile(r); }},
};

// The posts, by "action=" in any letter case; each changes a file or the
// owner's marks on it.
const CViewPages::Action CViewPages::kActions[] = {
    {"tag", [](CViewPages& pages, const CPageRequest& r, bool script) { return pages.SaveTag(r, script); }},
    {"delete", [](CViewPages& pages, const CPageRequest& r, bool script) { return pages.Delete(r, script); }},
    {"favourite", [](CViewPages& pages, const CPageRequest& r, bool script) { return pages.SaveFavourite(r, script); }},
    {"cover", [](CViewPages& pages, const CPageRequest& r, bool script) { return pages.ChooseCover(r, script); }},
};

bool CViewPages::MayBlock(const CPageRequest& request) {
  std::string asset;
  return request.path != "/" || !CGalleryRouter::GetQueryParam(request.query, "asset=", asset) || asset.empty();
}

std::optional<CPageAnswer> CViewPages::Get(const CPageRequest& request) {
  for (const Route& route : kRoutes) {
    if (route.asks(request)) return route.answer(*this, request);
  }
  return std::nullopt;
}

CPageAnswer CViewPages::AlbumsOrAsset(const CPageRequest& request) {
  std::string asset;
  CGalleryRouter::GetQueryParam(request.query, "asset=", asset);
  if (asset == "css") return Asset(kViewStyleTemplate, "text/css");
  if (asset == "js") return Asset(kViewScriptTemplate, "text/javascript");
  if (asset == "manifest") return ViewManifest(request.theme);
  // A link's holder sees its folder and nothing above it.
  if (!request.linkScope.empty()) return CPageAnswer::Redirect(ViewAddress(request.linkScope) + "/");
  return AlbumsPage(request);
}

std::optional<CPageAnswer> CViewPages::MediaFile(const CPageRequest& request) {
  // The original is the classic address's; any other file is served as it is.
  const DirectoryEntry named{request.path.substr(request.path.rfind('/') + 1)};
  const bool video = IsVideoEntry(named);
  if (!video && !IsPhotoEntry(named)) return std::nullopt;
  std::string get;
  CGalleryRouter::GetQueryParam(request.query, "get=", get);
  if (get == "tag") return Text(200, TagOf(request.localPath, request.path));
  if (get == "favourite" && !video) return Text(200, FavouriteState(request));
  if (get == "details" && !video) return CPageAnswer::Html(DetailsOf(request));
  if (get == "names" && !video) return SequenceNames(request);
  std::string value;
  // A video's sizes are its poster's.
  if (CGalleryRouter::GetQueryParam(request.query, "size=", value) ||
      CGalleryRouter::GetQueryParam(request.query, "fit=", value))
    return SizedPhoto(request, request.query);
  return video ? VideoPage(request) : PhotoPage(request, "");
}

CPageAnswer CViewPages::Post(const CPageRequest& request) {
  std::string action;
  CGalleryRouter::GetQueryParam(request.query, "action=", action);
  // The page's script asks for a short text answer instead of a page.
  std::string reply;
  CGalleryRouter::GetQueryParam(request.query, "reply=", reply);
  const bool script = reply == "text";
  if (request.kind == PathKind::kAlbumFolder && EqualsNoCase(action, "share"))
    return request.mayChange ? ShareFolder(request) : CPageAnswer::Forbidden();
  if (request.kind != PathKind::kAlbumFile) return script ? Text(404, "No such photo") : CPageAnswer::Forbidden();
  if (!request.mayChange) return script ? Text(403, "Forbidden") : CPageAnswer::Forbidden();
  for (const Action& row : kActions) {
    if (EqualsNoCase(action, row.name)) return row.answer(*this, request, script);
  }
  return CPageAnswer::PostNotImplemented();
}

CPageAnswer CViewPages::SaveTag(const CPageRequest& request, bool script) {
  std::string tag = FormField(request.body, "tag");
  FileInfo entry = GetFileInfo(request.localPath);
  TagKey key = MakeTagKey(entry, TagNameSegment(request.path));
  key.place = TagPlaceOf(m_site, request.path, request.localPath);
  std::string error;
  bool stored = m_site.catalog.SetTag(key.createKey, key.modifyKey, key.nameKey, key.place, tag, error) == 0;
  if (script) return stored ? Text(200, TagOf(request.localPath, request.path)) : Text(500, error);
  return PhotoPage(request, stored ? "Tag saved." : "The tag could not be saved.");
}

CPageAnswer CViewPages::Delete(const CPageRequest& request, bool script) {
  const std::string name = request.path.substr(request.path.rfind('/') + 1);
  // Without script the confirmation is a page of its own.
  if (!script && FormField(request.body, "confirm") != "yes") {
    std::string page = PageStart(request, "Delete " + name, "confirm", request.path.substr(0, request.path.rfind('/')));
    const std::string address = EscapeHtml(ViewAddress(request.path));
    page += FillPage<kViewConfirmDeleteTemplate>(EscapeHtml(name), address, address);
    return CPageAnswer::Html(page + PageEnd());
  }
  // The place is read while the file is there to be found.
  const TagPlace place = TagPlaceOf(m_site, request.path, request.localPath);
  int outcome = DeleteAlbumFile(request.localPath);
  std::string ignored;
  if (outcome == kFileDeleted) m_site.catalog.SetFavourite(place, false, ignored);
  if (script) return outcome == kFileDeleted ? Text(200, "deleted") : Text(409, std::to_string(outcome));
  std::string folder = request.path.substr(0, request.path.rfind('/'));
  std::string page = PageStart(request, name, "confirm", folder);
  const std::string outcomeText =
      "\"" + EscapeHtml(name) + (outcome == kFileDeleted ? "\" was deleted." : "\" could not be deleted.");
  page += FillPage<kViewDeletedTemplate>(outcomeText, EscapeHtml(ViewAddress(folder)));
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

// The road of a "/view/" request: the page's style sheet, script and app
// manifest, the albums, a folder's grid, a photo's viewer or one of its
// sizes, a video's player; and the two changes, a tag and a deletion, each behind
// CPageRequest::mayChange.

#include "gallery/FileDeletion.h"
#include "gallery/HtmlEscape.h"
#include "gallery/finding/TagKey.h"
#include "gallery/finding/TagPlace.h"
#include "gallery/PageTemplates.h"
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

CPageAnswer Text(int status, const std::string& text) {
  CPageAnswer answer;
  answer.status = status;
  answer.contentType = "text/plain; charset=utf-8";
  answer.body = text;
  return answer;
}

std::string FormField(std::span<const char> body, const char* name) {
  std::string form(body.begin(), body.end());
  std::string field;
  CGalleryRouter::GetQueryParam(form, name, field);
  return DecodeFormValue(field, true);
}

}  // namespace

std::optional<CPageAnswer> CViewPages::Get(const CPageRequest& request) {
  std::string get;
  GetQueryParam(request.query, "get=", get);
  if (request.path == "/") {
    std::string asset;
    GetQueryParam(request.query, "asset=", asset);
    if (asset == "css") return Asset(kViewStyleTemplate, "text/css");
    if (asset == "js") return Asset(kViewScriptTemplate, "text/javascript");
    if (asset == "manifest") return ViewManifest(request.theme);
    return AlbumsPage(request);
  }
  if (request.kind == PathKind::kAlbumFolder) return FolderPage(request);
  if (request.path == "/search" && request.kind != PathKind::kAlbumFile) return SearchPage(request);
  if (request.kind != PathKind::kAlbumFile) return std::nullopt;
  // The original is the classic address's; any other file is served as it is.
  const DirectoryEntry named{request.path.substr(request.path.rfind('/') + 1)};
  const bool video = IsViewVideo(named);
  if (!video && !IsViewPhoto(named)) return std::nullopt;
  if (get == "tag") return Text(200, TagOf(request.localPath, request.path));
  if (get == "details" && !video) return CPageAnswer::Html(DetailsOf(request));
  if (get == "names" && !video) return SequenceNames(request);
  std::string value;
  // A video's sizes are its poster's.
  if (GetQueryParam(request.query, "size=", value) || GetQueryParam(request.query, "fit=", value))
    return SizedPhoto(request, request.query);
  return video ? VideoPage(request) : PhotoPage(request, "");
}

CPageAnswer CViewPages::Post(const CPageRequest& request) {
  std::string action;
  GetQueryParam(request.query, "action=", action);
  // The page's script asks for a short text answer instead of a page.
  std::string reply;
  GetQueryParam(request.query, "reply=", reply);
  const bool script = reply == "text";
  if (request.kind != PathKind::kAlbumFile) return script ? Text(404, "No such photo") : CPageAnswer::Forbidden();
  if (!request.mayChange) return script ? Text(403, "Forbidden") : CPageAnswer::Forbidden();
  if (EqualsNoCase(action, "tag")) return SaveTag(request, script);
  if (EqualsNoCase(action, "delete")) return Delete(request, script);
  return CPageAnswer::PostNotImplemented();
}

CPageAnswer CViewPages::SaveTag(const CPageRequest& request, bool script) {
  std::string tag = FormField(request.body, "tag=");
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
  if (!script && FormField(request.body, "confirm=") != "yes") {
    std::string page = PageStart(request, "Delete " + name, "confirm", request.path.substr(0, request.path.rfind('/')));
    page += "<main class=confirm><p>Are you sure you want to delete \"" + EscapeHtml(name) +
            "\"?</p><form method=post action=\"" + EscapeHtml(ViewAddress(request.path)) +
            "?action=delete\"><input type=hidden name=confirm value=yes><button class=\"button danger\">Delete"
            "</button> <a class=button href=\"" + EscapeHtml(ViewAddress(request.path)) + "\">Keep it</a></form></main>\n";
    return CPageAnswer::Html(page + PageEnd());
  }
  int outcome = DeleteAlbumFile(request.localPath);
  if (script) return outcome == kFileDeleted ? Text(200, "deleted") : Text(409, std::to_string(outcome));
  std::string folder = request.path.substr(0, request.path.rfind('/'));
  std::string page = PageStart(request, name, "confirm", folder);
  page += "<main class=confirm><p>" +
          std::string(outcome == kFileDeleted ? "\"" + EscapeHtml(name) + "\" was deleted."
                                              : "\"" + EscapeHtml(name) + "\" could not be deleted.") +
          "</p><p><a class=button href=\"" + EscapeHtml(ViewAddress(folder)) + "/\">Back to the folder</a></p></main>\n";
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

#include "gallery/GalleryPages.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

// What an action's row needs of the request.
struct ActionRequest {
  bool remote;
  const CRequestOrigin& origin;
  const std::string& cookie;
  const std::string& cookieTheme;
  int kind;
  const std::string& localPath;
  const std::string& path;
  const std::string& query;
  bool keepAlive;
  std::string& response;
};

using ActionHandler = void (*)(CGalleryPages& pages, const ActionRequest& r);

struct ActionRow {
  const char* action;  // compared without regard to letter case
  ActionHandler handler;
};

// The actions of "action=", one row each, in the order of the gallery's
// address space: tag, down, ht, dv, htdel, dvdel, load, lt.
const ActionRow kActions[] = {
    {"lt",
     [](CGalleryPages& pages, const ActionRequest& r) {
       std::string pageType;
       CGalleryRouter::GetCookieValue(r.cookie, "pagetype=", pageType);
       pages.FolderListPage(r.cookieTheme, r.localPath, r.path, r.query, pageType, r.keepAlive, r.response);
     }},
};

}  // namespace

bool CGalleryRouter::Route(bool remote, const CRequestOrigin& origin, const std::string& cookie, int kind,
                           const std::string& localPath, const std::string& path, const std::string& query,
                           bool keepAlive, std::string& response) {
  std::string cookieTheme;
  GetCookieValue(cookie, "fwcssid=", cookieTheme);

  // Letter case counts for the main page only.
  if (path == "/" || path == "/default.htm") {
    MainPage(keepAlive, response);
    return true;
  }

  CGalleryPages pages(m_site);
  if (EqualsNoCase(path, "/empty.htm")) {
    pages.EmptyPage(path, query, keepAlive, response);
    return true;
  }
  if (EqualsNoCase(path, "/music.htm")) {
    pages.MusicPage(path, query, keepAlive, response);
    return true;
  }
  if (EqualsNoCase(path, "/mp3.m3u")) {
    pages.PlaylistResponse(path, query, keepAlive, response);
    return true;
  }
  // A music file is delivered as a static file.
  if (kind == kKindMusic) return false;

  if (EqualsNoCase(path, "/folder.htm")) {
    AlbumIndexPage(remote, cookieTheme, query, "", keepAlive, response);
    return true;
  }

  std::string action;
  GetQueryParam(query, "action=", action);
  ActionRequest request{remote, origin, cookie, cookieTheme, kind, localPath, path, query, keepAlive, response};
  for (const ActionRow& row : kActions) {
    if (EqualsNoCase(action, row.action)) {
      row.handler(pages, request);
      return true;
    }
  }

  if (kind == kKindAlbumFolder) {
    pages.FolderFramePage(remote, cookieTheme, localPath, path, query, keepAlive, response);
    return true;
  }
  return false;
}

void CGalleryRouter::RoutePost(bool remote, const CRequestOrigin& /*origin*/, const std::string& /*cookie*/,
                               int /*kind*/, const std::string& /*localPath*/, const std::string& /*path*/,
                               const std::string& query, bool keepAlive, const std::vector<char>& /*body*/,
                               std::string& response) {
  std::string action;
  GetQueryParam(query, "action=", action);
  if (EqualsNoCase(action, "tag") && remote) {
    SendTemplatePage(170, keepAlive, response);
    return;
  }
  // Storing a tag is not answered yet; the browser gets the plain refusal.
  PostNotImplemented(keepAlive, response);
}

}  // namespace velto

#include "gallery/GalleryPages.h"
#include "platform/AsciiCase.h"

namespace velto {

bool CGalleryRouter::Route(bool remote, const CRequestOrigin& /*origin*/, const std::string& cookie, int kind,
                           const std::string& /*localPath*/, const std::string& path, const std::string& query,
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

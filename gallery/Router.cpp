#include "gallery/FileDeletion.h"
#include "gallery/GalleryPages.h"
#include "platform/AsciiCase.h"
#include "platform/FileInfo.h"

namespace velto {

namespace {

// What an action's row needs of the request.
struct ActionRequest {
  bool remote;
  const CRequestOrigin& origin;
  bool mayChange;  // deleting files and storing tags allowed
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

constexpr int kForbiddenTemplate = 170;

// Deleting and storing tags are for the local machine's own gallery pages:
// neither a remote browser nor a page of another site may make them happen.
// They work on album files only: the thumbnail cache and the music folders
// are the program's, and every other kind's local path is an album's or empty.
bool MayChange(const CSite& site, bool remote, const CRequestOrigin& origin, int kind) {
  return !remote && kind != kKindThumbnail && kind != kKindMusic && IsOwnSiteRequest(origin, site);
}

// A file that is there and not a folder shows its download page; else 2.
int FileViewStatus(const std::string& localPath) {
  FileInfo info = GetFileInfo(localPath);
  return info.exists && !info.IsDirectory() ? 0 : 2;
}

struct ActionRow {
  const char* action;  // compared without regard to letter case
  ActionHandler handler;
};

// The actions of "action=", one row each, in the order of the gallery's
// address space: tag, down, ht, dv, htdel, dvdel, load, lt.
const ActionRow kActions[] = {
    {"tag",
     [](CGalleryPages& pages, const ActionRequest& r) {
       pages.TagFramePage(0, r.localPath, r.path, r.query, r.keepAlive, r.response);
     }},
    {"down",
     [](CGalleryPages& pages, const ActionRequest& r) {
       pages.DownloadPage(r.path, r.query, r.keepAlive, r.response);
     }},
    {"ht",
     [](CGalleryPages& pages, const ActionRequest& r) {
       pages.PhotoViewPage(0, r.path, r.query, r.keepAlive, r.response);
     }},
    {"dv",
     [](CGalleryPages& pages, const ActionRequest& r) {
       pages.FileViewPage(FileViewStatus(r.localPath), r.path, r.query, r.keepAlive, r.response);
     }},
    {"htdel",
     [](CGalleryPages& pages, const ActionRequest& r) {
       if (!r.mayChange) return CGalleryRouter::SendTemplatePage(kForbiddenTemplate, r.keepAlive, r.response);
       pages.PhotoViewPage(DeleteAlbumFile(r.localPath), r.path, r.query, r.keepAlive, r.response);
     }},
    {"dvdel",
     [](CGalleryPages& pages, const ActionRequest& r) {
       if (!r.mayChange) return CGalleryRouter::SendTemplatePage(kForbiddenTemplate, r.keepAlive, r.response);
       pages.FileViewPage(DeleteAlbumFile(r.localPath), r.path, r.query, r.keepAlive, r.response);
     }},
    {"load",
     [](CGalleryPages& pages, const ActionRequest& r) {
       std::string pageType;
       CGalleryRouter::GetCookieValue(r.cookie, "pagetype=", pageType);
       pages.LoaderPage(r.cookieTheme, r.path, r.query, pageType, r.keepAlive, r.response);
     }},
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
  if (EqualsNoCase(path, "/lostfile.htm")) {
    pages.LostFilePage(path, query, keepAlive, response);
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
  ActionRequest request{remote,    origin, MayChange(m_site, remote, origin, kind), cookie, cookieTheme, kind,
                        localPath, path,   query,                              keepAlive, response};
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

void CGalleryRouter::RoutePost(bool remote, const CRequestOrigin& origin, const std::string& /*cookie*/,
                               int kind, const std::string& localPath, const std::string& path,
                               const std::string& query, bool keepAlive, const std::vector<char>& body,
                               std::string& response) {
  std::string action;
  GetQueryParam(query, "action=", action);
  if (!EqualsNoCase(action, "tag")) {
    PostNotImplemented(keepAlive, response);
    return;
  }
  if (!MayChange(m_site, remote, origin, kind)) {
    SendTemplatePage(kForbiddenTemplate, keepAlive, response);
    return;
  }
  CGalleryPages pages(m_site);
  pages.SaveTagPost(localPath, path, query, keepAlive, body, response);
}

}  // namespace velto

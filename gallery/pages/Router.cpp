// The road from a request to its page: the fixed paths, then the actions of
// "action=", then an album folder's page, each a row of its table.

#include "gallery/FileDeletion.h"
#include "gallery/access/GuestAccess.h"
#include "gallery/access/PhoneBrowser.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/pages/GalleryPages.h"
#include "gallery/view/ViewPages.h"
#include "platform/AsciiCase.h"
#include "platform/FileInfo.h"

namespace velto {

namespace {

using PageHandler = CPageAnswer (*)(CGalleryPages& pages, const CPageRequest& r);

// A file that is there and not a folder shows its download page; else 2.
int FileViewStatus(const std::string& localPath) {
  FileInfo info = GetFileInfo(localPath);
  return info.exists && !info.IsDirectory() ? 0 : 2;
}

enum class LetterCase { kExact, kIgnored };

// Where a page is made: on the loop's thread, which must never wait (a
// template filled from memory), or on a worker, as it reads folders or
// files, makes thumbnails or asks the catalogue.
enum class Road { kLoop, kWorker };

struct FixedPathRow {
  const char* path;
  LetterCase letterCase;
  Road road;
  PageHandler handler;
};

// The gallery's own addresses, answered before any action is looked at.
// Letter case counts for the main page only.
const FixedPathRow kFixedPaths[] = {
    {"/", LetterCase::kExact, Road::kLoop, [](CGalleryPages& pages, const CPageRequest&) { return pages.MainPage(); }},
    {"/default.htm", LetterCase::kExact, Road::kLoop,
     [](CGalleryPages& pages, const CPageRequest&) { return pages.MainPage(); }},
    {kSignInPath, LetterCase::kIgnored, Road::kLoop,
     [](CGalleryPages& pages, const CPageRequest& r) { return pages.SignInPage(r, ""); }},
    {"/empty.htm", LetterCase::kIgnored, Road::kLoop,
     [](CGalleryPages& pages, const CPageRequest&) { return pages.EmptyPage(); }},
    {"/music.htm", LetterCase::kIgnored, Road::kWorker,
     [](CGalleryPages& pages, const CPageRequest&) { return pages.MusicPage(); }},
    {"/lostfile.htm", LetterCase::kIgnored, Road::kLoop,
     [](CGalleryPages& pages, const CPageRequest& r) { return pages.LostFilePage(r.query); }},
    {"/mp3.m3u", LetterCase::kIgnored, Road::kWorker,
     [](CGalleryPages& pages, const CPageRequest&) { return pages.PlaylistResponse(); }},
    // No music file is ever named so: the album index comes before the
    // music files without changing what either answers. It is made from
    // the album list kept in memory.
    {"/folder.htm", LetterCase::kIgnored, Road::kLoop,
     [](CGalleryPages& pages, const CPageRequest& r) { return pages.AlbumIndexPage(r.remote, r.theme, r.query, ""); }},
};

bool Matches(const FixedPathRow& row, const std::string& path) {
  return row.letterCase == LetterCase::kExact ? path == row.path : EqualsNoCase(path, row.path);
}

struct ActionRow {
  const char* action;  // compared without regard to letter case
  Road road;
  PageHandler handler;
};

// The actions of "action=", one row each, in the order of the gallery's
// address space: tag, down, ht, dv, htdel, dvdel, load, lt, and zip, a
// folder as one download.
const ActionRow kActions[] = {
    {"tag", Road::kWorker,
     [](CGalleryPages& pages, const CPageRequest& r) { return pages.TagFramePage(0, r.localPath, r.path, r.query); }},
    {"down", Road::kWorker, [](CGalleryPages& pages, const CPageRequest& r) { return pages.DownloadPage(r.path); }},
    {"ht", Road::kWorker, [](CGalleryPages& pages, const CPageRequest& r) { return pages.PhotoViewPage(0, r.path); }},
    {"dv", Road::kWorker,
     [](CGalleryPages& pages, const CPageRequest& r) {
       return pages.FileViewPage(FileViewStatus(r.localPath), r.path, r.query);
     }},
    {"htdel", Road::kWorker,
     [](CGalleryPages& pages, const CPageRequest& r) {
       if (!r.mayChange) return CPageAnswer::Forbidden();
       return pages.PhotoViewPage(DeleteAlbumFile(r.localPath).PageCode(), r.path);
     }},
    {"dvdel", Road::kWorker,
     [](CGalleryPages& pages, const CPageRequest& r) {
       if (!r.mayChange) return CPageAnswer::Forbidden();
       return pages.FileViewPage(DeleteAlbumFile(r.localPath).PageCode(), r.path, r.query);
     }},
    {"load", Road::kWorker,
     [](CGalleryPages& pages, const CPageRequest& r) {
       return pages.LoaderPage(r.theme, r.path, r.query, r.pageType);
     }},
    {"lt", Road::kWorker,
     [](CGalleryPages& pages, const CPageRequest& r) {
       return pages.FolderListPage(r.theme, r.localPath, r.path, r.query, r.pageType);
     }},
    {"zip", Road::kWorker, [](CGalleryPages& pages, const CPageRequest& r) { return pages.FolderZipPage(r); }},
};

// "/s/TOKEN", unless an album of that name takes the address.
bool IsShareLinkDoor(const CPageRequest& request) {
  return !request.view && request.kind == PathKind::kOther && request.path.starts_with(kShareLinkPrefix);
}

}  // namespace

std::optional<CPageAnswer> CGalleryRouter::Route(const CPageRequest& request) {
  bool leftToWorker = false;
  return Route(request, true, leftToWorker);
}

std::optional<CPageAnswer> CGalleryRouter::Route(const CPageRequest& request, bool mayBlock, bool& leftToWorker) {
  leftToWorker = false;
  // True when the page may not be made here: it is left to a worker.
  auto leave = [&](Road road) {
    leftToWorker = road == Road::kWorker && !mayBlock;
    return leftToWorker;
  };
  CGalleryPages pages(m_site);
  // The link is looked up in the catalogue.
  if (IsShareLinkDoor(request)) {
    if (leave(Road::kWorker)) return std::nullopt;
    return pages.ShareLinkPage(request);
  }
  // Before signing in, a guest sees the sign-in form whatever it asks for,
  // in the phone gallery too.
  if (request.signInNeeded) return pages.SignInPage(request, "");
  if (request.view) {
    if (leave(CViewPages::MayBlock(request) ? Road::kWorker : Road::kLoop)) return std::nullopt;
    return CViewPages(m_site).Get(request);
  }
  // A phone from elsewhere starts in the phone gallery; the classic pages
  // stay at "/default.htm", and the window's own browser is never sent on.
  if (request.remote && request.path == "/" && IsPhoneBrowser(request.userAgent))
    return CPageAnswer::Redirect("/view/", "Vary: User-Agent\r\n");
  for (const FixedPathRow& row : kFixedPaths) {
    if (!Matches(row, request.path)) continue;
    if (leave(row.road)) return std::nullopt;
    return row.handler(pages, request);
  }
  // A music file is delivered as a static file.
  if (request.kind == PathKind::kMusic) return std::nullopt;

  std::string action;
  GetQueryParam(request.query, "action=", action);
  for (const ActionRow& row : kActions) {
    if (!EqualsNoCase(action, row.action)) continue;
    if (leave(row.road)) return std::nullopt;
    return row.handler(pages, request);
  }

  if (request.kind == PathKind::kAlbumFolder) {
    if (leave(Road::kWorker)) return std::nullopt;
    return pages.FolderFramePage(request.remote, request.theme, request.path, request.query);
  }
  return std::nullopt;
}

CPageAnswer CGalleryRouter::RoutePost(const CPageRequest& request) {
  if (EqualsNoCase(request.path, kSignInPath)) return CGalleryPages(m_site).SignInPost(request);
  if (IsShareLinkDoor(request)) return CGalleryPages(m_site).ShareLinkPage(request);
  if (request.signInNeeded) return CGalleryPages(m_site).SignInPage(request, "");
  if (request.view) return CViewPages(m_site).Post(request);
  std::string action;
  GetQueryParam(request.query, "action=", action);
  if (!EqualsNoCase(action, "tag")) return CPageAnswer::PostNotImplemented();
  if (!request.mayChange) return CPageAnswer::Forbidden();
  CGalleryPages pages(m_site);
  return pages.SaveTagPost(request.localPath, request.path, request.query, request.body);
}

}  // namespace velto

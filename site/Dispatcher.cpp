#include "site/Dispatcher.h"

#include <ctime>
#include <string_view>

#include "gallery/GalleryRouter.h"
#include "gallery/RequestActivity.h"
#include "gallery/access/GuestAccess.h"
#include "gallery/access/RequestOrigin.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/pages/ErrorPage.h"
#include "http/ErrorPage.h"
#include "platform/AsciiCase.h"
#include "site/GuestUploadRoute.h"
#include "site/LinkGrant.h"
#include "site/AnswerCompression.h"
#include "site/PageResponse.h"
#include "site/PatchedFileBody.h"
#include "site/PathMapping.h"
#include "site/StaticFile.h"

namespace velto {

namespace {

// The Forbidden page shows these two pictures, so a remote browser may
// fetch them even while sharing is off.
bool IsForbiddenPagePicture(const std::string& path) {
  return EqualsNoCase(path, "/images/err_info.gif") || EqualsNoCase(path, "/images/err_back.gif");
}

// A step such as ".git" anywhere in the path hides all below it, as a
// hidden file is hidden; "." and ".." are resolved later, not hidden.
bool HasHiddenStep(std::string_view path) {
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    if (step.starts_with('.') && step != "." && step != "..") return true;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return false;
}

// A proxy on this computer (nginx or Caddy in front for HTTPS) connects
// from the loopback address for whoever is outside, and says so in one of
// these; a browser on this computer sends none of them.
bool CameThroughProxy(const CRequest& request) {
  for (const char* name : {"forwarded", "x-forwarded-for", "x-real-ip", "via"})
    if (request.m_headers.contains(name)) return true;
  return false;
}

// A HEAD answer is its head alone, whichever answer it is: the client reads
// no body, so bytes after the head would start the next response. Page
// answers are written so already; this cuts error pages and files.
void CutToHead(CResponse& response) {
  std::string_view written(response.m_send.data(), response.m_nPending);
  std::size_t end = written.find("\r\n\r\n");
  if (end != std::string_view::npos) response.m_nPending = end + 4;
  response.m_hFile.Close();
  response.m_pBody.reset();
}

// Enough to tell a request that may carry a link's session from one that
// cannot, before its body is read.
constexpr const char* kLinkCookieText = "velto_link=";

}  // namespace

CDispatcher::CDispatcher(const CSite& site) : m_site(site) { SetErrorPageMaker(&GalleryErrorPage); }

bool CDispatcher::IsLocalClient(const std::string& clientAddress) const {
  // A dual-stack listener names an IPv4 peer "::ffff:a.b.c.d".
  std::string_view address = clientAddress;
  if (EqualsNoCase(address.substr(0, 7), "::ffff:") && address.find('.') != std::string_view::npos) address.remove_prefix(7);
  if (address == "127.0.0.1" || address == "::1" || EqualsNoCase(address, m_site.hostAddress)) return true;
  // Only the addresses really assigned: the rest of 127.0.0.0/8 stays
  // remote, as another machine would be.
  for (const std::string& own : m_site.ownAddresses)
    if (EqualsNoCase(address, own)) return true;
  return false;
}

bool CDispatcher::IsRemote(const CRequest& request, const std::string& clientAddress) const {
  return !IsLocalClient(clientAddress) || CameThroughProxy(request);
}

bool CDispatcher::IsRefused(const CRequest& request, const std::string& clientAddress) const {
  if (IsForbiddenPagePicture(request.m_strPath)) return false;
  // A page of a site whose name now leads here is not this gallery's.
  if (!NamesThisComputer(request.GetHeader("host"), m_site)) return true;
  if (!IsRemote(request, clientAddress) || m_site.Settings().WebShare()) return false;
  // A share link's way in and its holders are judged once the request is
  // whole (LetLinkIn).
  return !IsShareLinkDoor(request.m_strPath) && request.GetHeader("cookie").find(kLinkCookieText) == std::string::npos;
}

bool CDispatcher::LetLinkIn(CPageRequest& page, const CRequest& request, bool closed) const {
  if (!page.remote) return true;
  if (IsShareLinkDoor(request.m_strPath) && page.kind == PathKind::kOther && !page.view) {
    page.signInNeeded = false;
    return true;
  }
  std::optional<CLinkGrant> grant = LinkGrantOf(m_site, page.cookie, std::time(nullptr));
  if (!grant || !GrantCovers(*grant, page)) return !closed;
  std::string folder = page.path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  page.mayAddFiles = grant->link.mayAdd && page.view && folder == grant->address;
  // A link adds to what its holder may see, and takes nothing away.
  if (!closed && !page.signInNeeded) return true;
  page.signInNeeded = false;
  page.linkScope = grant->address;
  return true;
}

void CDispatcher::AnswerForbidden(CResponse& response, bool keepAlive) {
  WritePageAnswer(CPageAnswer::Forbidden(), keepAlive, false, response);
}

CPageRequest CDispatcher::PageRequestOf(const CRequest& request, bool remote, bool head,
                                        const std::string& clientAddress) const {
  CPageRequest page;
  page.remote = remote;
  // A HEAD asks for a head only: it may never delete a file.
  page.origin = CRequestOrigin{request.GetHeader("host"), request.GetHeader("origin"),
                               request.GetHeader("sec-fetch-site"), request.GetHeader("referer"), head};
  page.cookie = AsciiLower(request.GetHeader("cookie"));
  CGalleryRouter::GetCookieValue(page.cookie, "fwcssid=", page.theme);
  CGalleryRouter::GetCookieValue(page.cookie, "pagetype=", page.pageType);
  page.path = request.m_strPath;
  page.askedPath = request.m_strPath;
  page.userAgent = request.GetHeader("user-agent");
  if (std::optional<std::string> album = ViewAlbumPath(m_site, request.m_strPath)) {
    page.view = true;
    page.path = *album;
  }
  page.kind = MapRequestPath(m_site, page.path, page.localPath);
  page.mayChange = MayChangeFiles(m_site, remote, page.origin, page.kind);
  page.query = request.m_strQuery;
  page.body = request.m_body;
  page.clientAddress = clientAddress;
  // The two pictures of the error pages stay free, as for the Forbidden page.
  page.signInNeeded = remote && !IsForbiddenPagePicture(request.m_strPath) &&
                      !GuestSignedIn(m_site, page.cookie, std::time(nullptr));
  return page;
}

bool CDispatcher::AnswerBeforeBody(CRequest& request, CResponse& response, const std::string& clientAddress) {
  if (!IsRefused(request, clientAddress)) {
    if (!AsksToAddFile(request) || !NamesThisComputer(request.GetHeader("host"), m_site)) return false;
    // Judged whole from its head; the body goes to disk, never to memory.
    CActiveRequest active(m_site.activity);
    const CPageRequest page = PageRequestOf(request, IsRemote(request, clientAddress), false, clientAddress);
    return PrepareUpload(m_site, request, page, response);
  }
  AnswerForbidden(response, response.m_bKeepAlive);
  if (EqualsNoCase(request.m_strMethod, "HEAD")) CutToHead(response);
  return true;
}

void CDispatcher::Dispatch(CRequest& request, CResponse& response, bool keepAlive,
                           const std::string& clientAddress) {
  CActiveRequest active(m_site.activity);
  Answer(request, response, keepAlive, clientAddress, true);
  if (EqualsNoCase(request.m_strMethod, "HEAD")) CutToHead(response);
}

bool CDispatcher::DispatchOnLoop(CRequest& request, CResponse& response, bool keepAlive,
                                 const std::string& clientAddress) {
  CActiveRequest active(m_site.activity);
  if (!Answer(request, response, keepAlive, clientAddress, false)) return false;
  if (EqualsNoCase(request.m_strMethod, "HEAD")) CutToHead(response);
  return true;
}

bool CDispatcher::Answer(CRequest& request, CResponse& response, bool keepAlive, const std::string& clientAddress,
                         bool mayBlock) {
  response.m_bKeepAlive = keepAlive;
  // Albums added or removed meanwhile by a command or another window.
  m_site.albums.RefreshWhenChanged(m_site.catalog);
  bool remote = IsRemote(request, clientAddress);
  // Sharing is off for other machines but a share link may let them in.
  const bool closed = remote && !m_site.Settings().WebShare() && !IsForbiddenPagePicture(request.m_strPath);
  if (IsRefused(request, clientAddress)) {
    AnswerForbidden(response, keepAlive);
    return true;
  }
  // "%00" would cut the path short wherever it meets a C string.
  if (request.m_strPath.find('\0') != std::string::npos) {
    response.SendError(400);
    return true;
  }
  if (HasHiddenStep(request.m_strPath)) {
    response.SendError(403);
    return true;
  }

  const std::string& method = request.m_strMethod;
  std::int64_t length = request.m_nContentLength;
  // A HEAD is answered as its GET would be, without the body.
  bool head = EqualsNoCase(method, "HEAD");
  if (length == 0 && (head || EqualsNoCase(method, "GET"))) {
    CPageRequest page = PageRequestOf(request, remote, head, clientAddress);
    // A share link's holder is looked up in the catalogue.
    if (!mayBlock && page.remote && page.cookie.find(kLinkCookieName) != std::string::npos) return false;
    if (!LetLinkIn(page, request, closed)) {
      AnswerForbidden(response, keepAlive);
      return true;
    }
    if (NamesOwnFolderOrPage(page)) {
      response.SendError(404);
      return true;
    }
    CGalleryRouter router(m_site);
    bool leftToWorker = false;
    if (std::optional<CPageAnswer> answer = router.Route(page, mayBlock, leftToWorker)) {
      CompressAnswer(*answer, AcceptedCoding(request.GetHeader("Accept-Encoding")));
      WritePageAnswer(*answer, keepAlive, head, response);
    } else if (leftToWorker) {
      response.m_bKeepAlive = keepAlive;
      return false;
    } else {
      ServeFile(request, response, page.kind, page.localPath, !head, m_site.HidesPositionFrom(remote));
    }
  } else if (length > 0 && EqualsNoCase(method, "POST") && IsStreamedUpload(request)) {
    // The upload's file is put in place, and the catalogue asked.
    if (!mayBlock) return false;
    WritePageAnswer(FinishUpload(m_site, request, PageRequestOf(request, remote, false, clientAddress)), keepAlive,
                    false, response);
  } else if (length > 0 && EqualsNoCase(method, "POST")) {
    // Every post changes something or checks a password.
    if (!mayBlock) return false;
    CPageRequest page = PageRequestOf(request, remote, false, clientAddress);
    if (!LetLinkIn(page, request, closed)) {
      AnswerForbidden(response, keepAlive);
      return true;
    }
    if (NamesOwnFolderOrPage(page)) {
      response.SendError(404);
      return true;
    }
    CGalleryRouter router(m_site);
    CPageAnswer answer = router.RoutePost(page);
    CompressAnswer(answer, AcceptedCoding(request.GetHeader("Accept-Encoding")));
    WritePageAnswer(answer, keepAlive, false, response);
  } else {
    response.SendError(501);
  }
  return true;
}

bool CDispatcher::NamesOwnFolderOrPage(const CPageRequest& page) const {
  // A plain album file is judged by its descriptor when it is served.
  const bool plainFile = page.kind == PathKind::kAlbumFile && !page.view && page.query == "/";
  if (page.kind != PathKind::kAlbumFolder && (page.kind != PathKind::kAlbumFile || plainFile)) return false;
  return m_site.folders.own.Holds(page.localPath);
}

void CDispatcher::ServeFile(CRequest& request, CResponse& response, PathKind kind, const std::string& localPath,
                            bool withBody, bool hidePosition) {
  // Every refusal of a static answer is sent from here, as its error page.
  if (int status = LocateFile(request, kind, localPath, m_site.folders.webRoot)) return response.SendError(status);
  if (request.m_nKind != RequestKind::kPlain) return response.SendError(501);
  FileHead head = SendFileHeaders(request, m_site.folders.own, response);
  if (head.errorStatus) return response.SendError(head.errorStatus);
  // A HEAD answer stops after the head (Dispatch cuts it there).
  if (!head.bodyFollows || !withBody) return;
  StartBody(response);
  // A file that holds a position goes out patched; every other one keeps
  // sendfile.
  if (hidePosition && response.m_hFile.IsOpen())
    SendPatched(response, m_site.positions->For(request.m_strFilePath, response.m_hFile));
}

}  // namespace velto

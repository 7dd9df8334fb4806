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
#include "site/AnswerCompression.h"
#include "site/GuestUploadRoute.h"
#include "site/LinkGrant.h"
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

// Enough to tell a request that may carry a link's session from one that
// cannot, before its body is read.
constexpr const char* kLinkCookieText = "velto_link=";

}  // namespace

CDispatcher::CDispatcher(const CSite& site) : m_site(site) {}

bool CDispatcher::IsLocalClient(const std::string& clientAddress) const {
  // A dual-stack listener names an IPv4 peer "::ffff:a.b.c.d".
  std::string_view address = clientAddress;
  if (EqualsNoCase(address.substr(0, 7), "::ffff:") && address.find('.') != std::string_view::npos)
    address.remove_prefix(7);
  if (address == "127.0.0.1" || address == "::1" || EqualsNoCase(address, m_site.hostAddress)) return true;
  // Only the addresses really assigned: the rest of 127.0.0.0/8 stays
  // remote, as another machine would be.
  for (const std::string& own : m_site.ownAddresses)
    if (EqualsNoCase(address, own)) return true;
  return false;
}

bool CDispatcher::IsRemote(const CRequest& request, const CPeer& peer) const {
  return !peer.local || CameThroughProxy(request);
}

bool CDispatcher::IsRefused(const CRequest& request, const CPeer& peer) const {
  if (IsForbiddenPagePicture(request.m_strPath)) return false;
  // A page of a site whose name now leads here is not this gallery's.
  if (!NamesThisComputer(request.GetHeader("host"), m_site)) return true;
  if (!IsRemote(request, peer) || m_site.Settings().WebShare()) return false;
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

CAnswer CDispatcher::ErrorAnswer(int status) const { return MakeErrorAnswer(status, &GalleryErrorPage); }

CPageRequest CDispatcher::PageRequestOf(const CRequest& request, bool remote, const CPeer& peer) const {
  CMappedPath mapped;
  return PageRequestOf(request, remote, peer, mapped);
}

CPageRequest CDispatcher::PageRequestOf(const CRequest& request, bool remote, const CPeer& peer,
                                        CMappedPath& mapped) const {
  CPageRequest page;
  page.remote = remote;
  // A HEAD asks for a head only: it may never delete a file.
  page.origin = CRequestOrigin{request.GetHeader("host"), request.GetHeader("origin"),
                               request.GetHeader("sec-fetch-site"), request.GetHeader("referer"), request.IsHead()};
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
  mapped = MapPath(m_site, page.path);
  page.kind = mapped.kind;
  page.localPath = mapped.localPath;
  page.mayChange = MayChangeFiles(m_site, remote, page.origin, page.kind);
  page.query = request.m_strQuery;
  page.body = request.m_body;
  page.clientAddress = peer.address;
  // The two pictures of the error pages stay free, as for the Forbidden page.
  page.signInNeeded =
      remote && !IsForbiddenPagePicture(request.m_strPath) && !GuestSignedIn(m_site, page.cookie, std::time(nullptr));
  return page;
}

CEarlyAnswer CDispatcher::AnswerBeforeBody(const CRequest& request, const CPeer& peer) {
  CEarlyAnswer early;
  if (!IsRefused(request, peer)) {
    if (!AsksToAddFile(request) || !NamesThisComputer(request.GetHeader("host"), m_site)) return early;
    // Judged whole from its head; the body goes to disk, never to memory.
    CActiveRequest active(m_site.activity);
    const CPageRequest page = PageRequestOf(request, IsRemote(request, peer), peer);
    std::variant<CPageAnswer, std::unique_ptr<CBodySink>> upload = PrepareUpload(m_site, request, page);
    if (auto* sink = std::get_if<std::unique_ptr<CBodySink>>(&upload)) {
      early.sink = std::move(*sink);
    } else {
      early.answer = AnswerOfPage(std::move(std::get<CPageAnswer>(upload)));
    }
    return early;
  }
  early.answer = AnswerOfPage(CPageAnswer::Forbidden());
  return early;
}

CAnswer CDispatcher::Dispatch(const CRequest& request, const CPeer& peer) {
  CActiveRequest active(m_site.activity);
  return std::move(*Answer(request, peer, true));
}

std::optional<CAnswer> CDispatcher::DispatchOnLoop(const CRequest& request, const CPeer& peer) {
  CActiveRequest active(m_site.activity);
  return Answer(request, peer, false);
}

std::optional<CAnswer> CDispatcher::Answer(const CRequest& request, const CPeer& peer, bool mayBlock) {
  // Albums added or removed meanwhile by a command or another window.
  m_site.albums.RefreshWhenChanged(m_site.catalog);
  bool remote = IsRemote(request, peer);
  // Sharing is off for other machines but a share link may let them in.
  const bool closed = remote && !m_site.Settings().WebShare() && !IsForbiddenPagePicture(request.m_strPath);
  if (IsRefused(request, peer)) return AnswerOfPage(CPageAnswer::Forbidden());
  // "%00" would cut the path short wherever it meets a C string.
  if (request.m_strPath.find('\0') != std::string::npos) return ErrorAnswer(400);
  if (HasHiddenStep(request.m_strPath)) return ErrorAnswer(403);

  const std::string& method = request.m_strMethod;
  std::int64_t length = request.m_nContentLength;
  // A HEAD is answered as its GET would be; the writer leaves the body out.
  bool head = request.IsHead();
  if (length == 0 && (head || EqualsNoCase(method, "GET"))) {
    CMappedPath mapped;
    CPageRequest page = PageRequestOf(request, remote, peer, mapped);
    // A share link's holder is looked up in the catalogue.
    if (!mayBlock && page.remote && page.cookie.find(kLinkCookieName) != std::string::npos) return std::nullopt;
    if (!LetLinkIn(page, request, closed)) return AnswerOfPage(CPageAnswer::Forbidden());
    if (NamesOwnFolderOrPage(page)) return ErrorAnswer(404);
    CGalleryRouter router(m_site);
    bool leftToWorker = false;
    if (std::optional<CPageAnswer> answer = router.Route(page, mayBlock, leftToWorker)) {
      CompressAnswer(*answer, AcceptedCoding(request.GetHeader("accept-encoding")));
      return AnswerOfPage(std::move(*answer));
    }
    if (leftToWorker) return std::nullopt;
    return ServeFile(request, mapped, !head && m_site.HidesPositionFrom(remote));
  }
  if (length > 0 && EqualsNoCase(method, "POST") && IsStreamedUpload(request)) {
    // The upload's file is put in place, and the catalogue asked.
    if (!mayBlock) return std::nullopt;
    return AnswerOfPage(FinishUpload(m_site, request, PageRequestOf(request, remote, peer)));
  }
  if (length > 0 && EqualsNoCase(method, "POST")) {
    // Every post changes something or checks a password.
    if (!mayBlock) return std::nullopt;
    CPageRequest page = PageRequestOf(request, remote, peer);
    if (!LetLinkIn(page, request, closed)) return AnswerOfPage(CPageAnswer::Forbidden());
    if (NamesOwnFolderOrPage(page)) return ErrorAnswer(404);
    CGalleryRouter router(m_site);
    CPageAnswer answer = router.RoutePost(page);
    CompressAnswer(answer, AcceptedCoding(request.GetHeader("accept-encoding")));
    return AnswerOfPage(std::move(answer));
  }
  return ErrorAnswer(501);
}

bool CDispatcher::NamesOwnFolderOrPage(const CPageRequest& page) const {
  // A plain album file is judged by its descriptor when it is served.
  const bool plainFile = page.kind == PathKind::kAlbumFile && !page.view && page.query == "/";
  if (page.kind != PathKind::kAlbumFolder && (page.kind != PathKind::kAlbumFile || plainFile)) return false;
  return m_site.folders.own.Holds(page.localPath);
}

std::optional<CAnswer> CDispatcher::ServeFile(const CRequest& request, const CMappedPath& mapped,
                                              bool hidePosition) const {
  // Every refusal of a static answer is sent from here, as its error page.
  CLocatedFile located;
  int status = LocateFile(request, mapped, m_site.folders.webRoot, located);
  // A query on a folder or on a file of the script list: nothing here runs one.
  if (status == 0 && request.m_nKind != RequestKind::kPlain) status = 501;
  if (status) return ErrorAnswer(status);
  return ServeLocated(request, located, hidePosition);
}

std::optional<CAnswer> CDispatcher::ServeLocated(const CRequest& request, const CLocatedFile& located,
                                                 bool hidePosition) const {
  int errorStatus = 0;
  std::optional<CAnswer> answer = FileAnswer(request, located, m_site.folders.own, *m_site.openFiles, errorStatus);
  if (!answer) {
    answer = ErrorAnswer(errorStatus);
  } else if (hidePosition) {
    // A file that holds a position goes out patched; every other one keeps
    // sendfile.
    const auto* body = std::get_if<CAnswer::FileBody>(&answer->Body());
    if (body && body->length > 0) PatchFileBody(*answer, m_site.positions->For(located.path, body->file));
  }
  return answer;
}

}  // namespace velto

#include "site/Dispatcher.h"

#include <string_view>

#include "gallery/ErrorPage.h"
#include "gallery/GalleryRouter.h"
#include "http/ErrorPage.h"
#include "site/PathMapping.h"
#include "site/StaticFile.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

constexpr int kForbiddenTemplate = 170;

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

// The status a gallery response's status line carries ("HTTP/1.1 403 ...").
int StatusOf(std::string_view bytes) {
  std::size_t space = bytes.find(' ');
  if (space == std::string_view::npos || bytes.size() < space + 4) return 0;
  int status = 0;
  for (char c : bytes.substr(space + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

// A HEAD answer is its head alone, whichever answer it is: the client reads
// no body, so page bytes after the head would start the next response.
void CutToHead(CResponse& response) {
  std::string_view written(response.m_send.data(), response.m_nPending);
  std::size_t end = written.find("\r\n\r\n");
  if (end != std::string_view::npos) response.m_nPending = end + 4;
  response.m_hFile.Close();
}

}  // namespace

CDispatcher::CDispatcher(const CSite& site) : m_site(site) { SetErrorPageMaker(&GalleryErrorPage); }

bool CDispatcher::IsLocalClient(const std::string& clientAddress) const {
  return EqualsNoCase(clientAddress, m_site.hostAddress) || EqualsNoCase(clientAddress, "127.0.0.1");
}

bool CDispatcher::IsRefusedRemote(const CRequest& request, const std::string& clientAddress) const {
  return !IsLocalClient(clientAddress) && !m_site.Settings().WebShare() &&
         !IsForbiddenPagePicture(request.m_strPath);
}

void CDispatcher::AnswerForbidden(CResponse& response, bool keepAlive) {
  std::string page;
  CGalleryRouter::SendTemplatePage(kForbiddenTemplate, keepAlive, page);
  response.SetBytes(page, 403);
}

bool CDispatcher::AnswerBeforeBody(CRequest& request, CResponse& response, const std::string& clientAddress) {
  if (!IsRefusedRemote(request, clientAddress)) return false;
  AnswerForbidden(response, response.m_bKeepAlive);
  if (EqualsNoCase(request.m_strMethod, "HEAD")) CutToHead(response);
  return true;
}

void CDispatcher::Dispatch(CRequest& request, CResponse& response, bool keepAlive,
                           const std::string& clientAddress) {
  Answer(request, response, keepAlive, clientAddress);
  if (EqualsNoCase(request.m_strMethod, "HEAD")) CutToHead(response);
}

void CDispatcher::Answer(CRequest& request, CResponse& response, bool keepAlive,
                         const std::string& clientAddress) {
  response.m_bKeepAlive = keepAlive;
  bool remote = !IsLocalClient(clientAddress);
  if (IsRefusedRemote(request, clientAddress)) {
    AnswerForbidden(response, keepAlive);
    return;
  }
  // "%00" would cut the path short wherever it meets a C string.
  if (request.m_strPath.find('\0') != std::string::npos) {
    response.SendError(400);
    return;
  }
  if (HasHiddenStep(request.m_strPath)) {
    response.SendError(403);
    return;
  }

  std::string cookie = AsciiLower(request.GetHeader("cookie"));
  std::string localPath;
  int kind = MapRequestPath(m_site, request.m_strPath, localPath);
  const std::string& method = request.m_strMethod;
  std::int64_t length = request.m_nContentLength;

  // A HEAD is answered as its GET would be; Dispatch then cuts the body.
  bool head = EqualsNoCase(method, "HEAD");
  // A HEAD asks for a head only: it may never delete a file.
  CRequestOrigin origin{request.GetHeader("host"), request.GetHeader("origin"), request.GetHeader("sec-fetch-site"),
                        request.GetHeader("referer"), head};
  if (length == 0 && (head || EqualsNoCase(method, "GET"))) {
    std::string page;
    CGalleryRouter router(m_site);
    if (router.Route(remote, origin, cookie, kind, localPath, request.m_strPath, request.m_strQuery, keepAlive,
                     page))
      response.SetBytes(page, StatusOf(page));
    else
      ServeFile(request, response, kind, localPath, !head);
  } else if (length > 0 && EqualsNoCase(method, "POST")) {
    std::string page;
    CGalleryRouter router(m_site);
    router.RoutePost(remote, origin, cookie, kind, localPath, request.m_strPath, request.m_strQuery, keepAlive,
                     request.m_body, page);
    response.SetBytes(page, StatusOf(page));
  } else {
    response.SendError(501);
  }
}

void CDispatcher::ServeFile(CRequest& request, CResponse& response, int kind, const std::string& localPath,
                            bool withBody) {
  // Every refusal of a static answer is sent from here, as its error page.
  if (int status = LocateFile(request, kind, localPath, m_site.folders.webRoot)) return response.SendError(status);
  if (request.m_nKind != 0) return response.SendError(501);
  FileHead head = SendFileHeaders(request, response);
  if (head.errorStatus) return response.SendError(head.errorStatus);
  // A HEAD answer stops after the head (Dispatch cuts it there).
  if (head.bodyFollows && withBody) SendFirstChunk(response);
}

}  // namespace velto

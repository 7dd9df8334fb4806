#pragma once
// The answer to each complete request: the local/remote rule, then the
// gallery's pages, then the file the path names.

#include <string>

#include "gallery/PageRequest.h"
#include "gallery/PathKind.h"
#include "gallery/Site.h"
#include "http/RequestHandler.h"

namespace velto {

class CDispatcher : public CRequestHandler {
 public:
  // Also makes the gallery's page the body of every error answer.
  explicit CDispatcher(const CSite& site);

  void Dispatch(CRequest& request, CResponse& response, bool keepAlive,
                const std::string& clientAddress) override;

  // A client that the sharing rule or the Host rule refuses is answered
  // from its head.
  bool AnswerBeforeBody(CRequest& request, CResponse& response, const std::string& clientAddress) override;

  // "127.0.0.1", "::1", the computer's own address or any address of one
  // of its interfaces, in any letter case.
  bool IsLocalClient(const std::string& clientAddress) const override;

 private:
  void Answer(CRequest& request, CResponse& response, bool keepAlive, const std::string& clientAddress);
  // Another machine, or anyone at all through a proxy on this one.
  bool IsRemote(const CRequest& request, const std::string& clientAddress) const;
  // True for a Host that does not name this computer, and for a remote
  // client while sharing is off; never for a picture that the Forbidden
  // page shows.
  bool IsRefused(const CRequest& request, const std::string& clientAddress) const;
  // Whether the page request may go on: a share link's way in, or what a
  // link's session covers, goes on where sharing is closed (closed) or a
  // guest would have to sign in; the grant's folder is kept in the request.
  // False for a request to refuse as Forbidden.
  bool LetLinkIn(CPageRequest& page, const CRequest& request, bool closed) const;
  // True when a page or action would show a folder or file of the home's
  // own (CHomeFiles) through an album that holds it or links to it.
  bool NamesOwnFolderOrPage(const CPageRequest& page) const;
  void AnswerForbidden(CResponse& response, bool keepAlive);
  // What the gallery's pages see of the request: built once, here.
  CPageRequest PageRequestOf(const CRequest& request, bool remote, bool head, const std::string& clientAddress) const;
  // hidePosition: the file goes out without its position (a guest's).
  void ServeFile(CRequest& request, CResponse& response, PathKind kind, const std::string& localPath,
                 bool withBody, bool hidePosition);

  const CSite& m_site;
};

}  // namespace velto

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

  // A remote client that the sharing rule refuses is answered from its head.
  bool AnswerBeforeBody(CRequest& request, CResponse& response, const std::string& clientAddress) override;

  // "127.0.0.1", "::1", the computer's own address or any address of one
  // of its interfaces, in any letter case.
  bool IsLocalClient(const std::string& clientAddress) const override;

 private:
  void Answer(CRequest& request, CResponse& response, bool keepAlive, const std::string& clientAddress);
  // True when sharing is off and the request is not for a picture that the
  // Forbidden page shows.
  bool IsRefusedRemote(const CRequest& request, const std::string& clientAddress) const;
  void AnswerForbidden(CResponse& response, bool keepAlive);
  // What the gallery's pages see of the request: built once, here.
  CPageRequest PageRequestOf(const CRequest& request, bool remote, bool head, const std::string& clientAddress) const;
  // hidePosition: the file goes out without its position (a guest's).
  void ServeFile(CRequest& request, CResponse& response, PathKind kind, const std::string& localPath,
                 bool withBody, bool hidePosition);

  const CSite& m_site;
};

}  // namespace velto

#pragma once
// The answer to each complete request: the local/remote rule, then the
// gallery's pages, then the file the path names.

#include <string>

#include "gallery/Site.h"
#include "http/RequestHandler.h"

namespace velto {

class CDispatcher : public CRequestHandler {
 public:
  explicit CDispatcher(const CSite& site) : m_site(site) {}

  void Dispatch(CRequest& request, CResponse& response, bool keepAlive,
                const std::string& clientAddress) override;

  // "127.0.0.1" or the computer's own address, in any letter case.
  bool IsLocalClient(const std::string& clientAddress) const;

 private:
  void Answer(CRequest& request, CResponse& response, bool keepAlive, const std::string& clientAddress);
  void ServeFile(CRequest& request, CResponse& response, int kind, const std::string& localPath,
                 bool withBody);

  const CSite& m_site;
};

}  // namespace velto

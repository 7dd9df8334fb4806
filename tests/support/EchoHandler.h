#pragma once
// A request handler for engine tests: it answers every request with the
// fields the parser filled, one "name=value" line each, so a test sees the
// parse result end to end over a real socket:
//
//   method=GET / path=/a b.jpg / version=HTTP/1.1 / query=/ / kind=0 /
//   header[accept ]=text/html (sorted by name) / body=<bytes>
//
// A HEAD request gets the same head without the body. The path "/file"
// streams the file set with ServeFile through the response's file handle;
// "/file?limit=N" only its first N bytes (m_nFileRemaining).
// Every request is counted.

#include <atomic>
#include <string>

#include "http/RequestHandler.h"

namespace velto::test {

class EchoHandler : public CRequestHandler {
 public:
  void Dispatch(CRequest& request, CResponse& response, bool keepAlive, const std::string& clientAddress) override;

  // The file that "/file" streams.
  void ServeFile(const std::string& path) { m_strFile = path; }
  int RequestCount() const { return m_nRequests; }

  // The echo text of a request, as the body holds it.
  static std::string Describe(const CRequest& request);

 private:
  std::string m_strFile;
  std::atomic<int> m_nRequests{0};
};

}  // namespace velto::test

#pragma once
// A request handler for engine tests: it answers every request with the
// fields the parser filled, one "name=value" line each, so a test sees the
// parse result end to end over a real socket:
//
//   method=GET / path=/a b.jpg / version=HTTP/1.1 / query=/ / kind=0 /
//   header[accept ]=text/html (sorted by name) / body=<bytes>
//
// A HEAD request gets the same head without the body. The path "/file"
// streams the file set with ServeFile as a file body; "/file?limit=N" only
// its first N bytes.
// Every request is counted.

#include <atomic>
#include <string>

#include "http/RequestHandler.h"

namespace velto::test {

class EchoHandler : public CRequestHandler {
 public:
  CAnswer Dispatch(const CRequest& request, const CPeer& peer) override;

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

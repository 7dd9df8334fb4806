/*
 * Answers a request with either a streamed file or a text echo of its parsed fields. Dispatch
 * counts the request first, in an atomic that a test can read from its own thread, then tries the
 * file and falls back to the echo when the path differs or the file does not open.
 */
#include "tests/support/EchoHandler.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace velto::test {

std::string EchoHandler::Describe(const CRequest& request) {
  std::string text = "method=" + request.m_strMethod + "\npath=" + request.m_strPath +
                     "\nversion=" + request.m_strVersion + "\nquery=" + request.m_strQuery +
                     "\nkind=" + std::to_string(static_cast<int>(request.m_nKind)) + "\n";
  std::map<std::string, std::string> sorted(request.m_headers.begin(), request.m_headers.end());
  for (const auto& [name, value] : sorted) text += "header[" + name + "]=" + value + "\n";
  // Built from a pair of iterators, so zero bytes in the body are kept.
  text += "body=" + std::string(request.m_body.begin(), request.m_body.end());
  return text;
}

CAnswer EchoHandler::Dispatch(const CRequest& request, const CPeer& peer) {
  ++m_nRequests;
  CFile file;
  if (request.m_strPath == "/file" && file.OpenForRead(m_strFile)) {
    // "?limit=N" announces and sends only the first N bytes of the file.
    std::int64_t length = file.Size();
    // The number starts after the six characters of "limit=". With a 10-byte file, "limit=4" sends
    // 4 bytes and "limit=50" sends 10.
    if (request.m_strQuery.rfind("limit=", 0) == 0)
      length = std::min<std::int64_t>(length, std::atoll(request.m_strQuery.c_str() + 6));
    CAnswer answer = CAnswer::File(200);
    answer.Add("Content-Type", "application/octet-stream").Add("Content-Length", length);
    answer.SetFile(std::move(file), 0, length);
    return answer;
  }
  std::string body = Describe(request) + "\nclient=" + peer.address;
  CAnswer answer = CAnswer::File(200);
  // The size is read before the body is moved away below.
  answer.Add("Content-Type", "text/plain").Add("Content-Length", static_cast<std::int64_t>(body.size()));
  answer.SetBytes(std::move(body));
  return answer;
}

}  // namespace velto::test

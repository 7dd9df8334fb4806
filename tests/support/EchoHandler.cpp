/*
 * Answers a request either from an open file or with an echo of its parsed fields. Both routes
 * write status, headers and blank line in that order; the file's bytes are left to the response's
 * handle, while the echo is appended as text.
 */
#include "tests/support/EchoHandler.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace velto::test {

std::string EchoHandler::Describe(const CRequest& request) {
  std::string text = "method=" + request.m_strMethod + "\npath=" + request.m_strPath + "\nversion=" +
                     request.m_strVersion + "\nquery=" + request.m_strQuery + "\nkind=" +
                     std::to_string(static_cast<int>(request.m_nKind)) + "\n";
  // The map gives the headers a fixed order, so the expected text doesn't depend on how the
  // request stores them.
  std::map<std::string, std::string> sorted(request.m_headers.begin(), request.m_headers.end());
  for (const auto& [name, value] : sorted) text += "header[" + name + "]=" + value + "\n";
  text += "body=" + std::string(request.m_body.begin(), request.m_body.end());
  return text;
}

void EchoHandler::Dispatch(CRequest& request, CResponse& response, bool keepAlive, const std::string& clientAddress) {
  // Counted before anything is written, so a client that has its answer is already in
  // RequestCount.
  ++m_nRequests;
  response.m_bKeepAlive = keepAlive;
  // If the file can't be opened, the request falls through to the echo and still gets a 200.
  if (request.m_strPath == "/file" && response.m_hFile.OpenForRead(m_strFile)) {
    response.StartResponse(200);
    response.AddHeader("Content-Type", "application/octet-stream");
    // "?limit=N" announces and sends only the first N bytes of the file.
    std::int64_t length = response.m_hFile.Size();
    // For a 1000-byte file, limit=300 announces 300 and limit=5000 stays at 1000; text that isn't
    // a number gives 0.
    if (request.m_strQuery.rfind("limit=", 0) == 0)
      length = std::min<std::int64_t>(length, std::atoll(request.m_strQuery.c_str() + 6));
    response.m_nFileRemaining = length;  // as the static file layer does
    response.AddHeaderInt("Content-Length", length);
    response.Append("\r\n");
    // HEAD keeps the length a GET would announce, but leaves no open file to stream.
    if (request.m_strMethod == "HEAD") response.m_hFile.Close();
    return;
  }
  std::string body = Describe(request) + "\nclient=" + clientAddress;
  response.StartResponse(200);
  response.AddHeader("Content-Type", "text/plain");
  response.AddHeaderInt("Content-Length", static_cast<std::int64_t>(body.size()));
  response.Append("\r\n");
  if (request.m_strMethod != "HEAD") response.Append(body);
}

}  // namespace velto::test

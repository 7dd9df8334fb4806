#pragma once
// The incremental request parser: fed the bytes of each receive, it keeps
// the line being assembled and the parse state between receives.

#include <cstdint>
#include <string>

#include "http/Request.h"

namespace velto {

// Limits past which a request is refused with 400 and the connection closed.
constexpr std::size_t kMaxLineLength = 16 * 1024;
constexpr int kMaxHeaderLines = 100;
constexpr std::int64_t kMaxBodyLength = 1024 * 1024;

class CRequestParser {
 public:
  enum State { kRequestLine = 0, kHeaders = 1, kBody = 2, kComplete = 4 };

  // Completes a line from data[pos..n): a LF ends it, CR is dropped anywhere.
  bool GetLine(const char* data, int n, int& pos);
  // Interprets m_strLine according to m_nState and empties it.
  void ParseLine(CRequest& request);
  // True when the request has a non-empty Content-Length header.
  bool ReadContentLength(CRequest& request);
  // Appends data[pos..n) to the body; complete once the declared length is in.
  void ReadBody(CRequest& request, const char* data, int n, int pos);

  // Runs the line loop and the body read over one receive, as the connection
  // thread does: returns with pos after the last byte used.
  void Feed(CRequest& request, const char* data, int n, int& pos);

  void Reset();
  bool IsComplete() const { return m_nState == kComplete; }
  // Set when the request broke one of the limits above or declared a
  // negative length: it is answered 400 and the connection closed.
  bool IsRejected() const { return m_bRejected; }

  std::string m_strLine;
  int m_nState = kRequestLine;

 private:
  void ParseRequestLine(CRequest& request);
  void ParseHeaderLine(CRequest& request);

  int m_nHeaderLines = 0;
  bool m_bRejected = false;
};

}  // namespace velto

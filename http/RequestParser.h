#pragma once
// The incremental request parser: fed the bytes of each receive, it keeps
// the line being assembled and the parse state between receives.

#include <cstdint>
#include <string>

#include "http/Request.h"
#include "http/ServerLimits.h"

namespace velto {

class CRequestParser {
 public:
  enum State { kRequestLine = 0, kHeaders = 1, kBody = 2, kComplete = 4 };

  // Completes a line from data[pos..n): a LF ends it, a CR right before it
  // is dropped. A CR anywhere else, or a NUL, refuses the request.
  bool GetLine(const char* data, int n, int& pos);
  // Interprets m_strLine according to m_nState and empties it.
  void ParseLine(CRequest& request);
  // True when the request has a non-empty Content-Length header.
  bool ReadContentLength(CRequest& request);
  // Appends data[pos..n) to the body, at most the declared length, and moves
  // pos past the bytes taken; complete once the declared length is in. A
  // request with a body sink hands the bytes to it instead.
  void ReadBody(CRequest& request, const char* data, int n, int& pos);

  // Runs the line loop over one receive until the head is complete: then
  // the state is kBody (a body follows) or kComplete. pos ends after the
  // last byte used, so what follows belongs to the body or the next request.
  void FeedHead(CRequest& request, const char* data, int n, int& pos);
  // FeedHead, then the body read, as far as the bytes go. A body longer
  // than kMaxBodyLength is refused here, unless the request has a sink.
  void Feed(CRequest& request, const char* data, int n, int& pos);

  void Reset();
  bool IsComplete() const { return m_nState == kComplete; }
  // Set when the request broke one of the size limits or its framing
  // cannot be trusted (a body whose end is unclear would be taken for the
  // next request): it is answered RejectStatus() and the connection closed.
  bool IsRejected() const { return m_nRejectStatus != 0; }
  int RejectStatus() const { return m_nRejectStatus; }

  std::string m_strLine;
  int m_nState = kRequestLine;

 private:
  void ParseRequestLine(CRequest& request);
  void ReadBodyIntoSink(CRequest& request, const char* data, int n, int& pos);
  void ParseHeaderLine(CRequest& request);
  // Decides how the body is framed once the head is in.
  void EndHead(CRequest& request);
  void Reject(int status) {
    if (m_nRejectStatus == 0) m_nRejectStatus = status;
  }

  int m_nHeaderLines = 0;
  int m_nRejectStatus = 0;
  bool m_bCarriageReturn = false;  // the last byte of the line so far was CR
  bool m_bLongBody = false;        // the declared body is past kMaxBodyLength
};

}  // namespace velto

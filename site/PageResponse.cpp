#include "site/PageResponse.h"

#include "http/ResponseHead.h"

namespace velto {

namespace {

// Browsers of the time refused longer heads; only the extra lines (cookies)
// can make one that long.
constexpr std::size_t kPageHeadLimit = 2040;

std::string PageHead(const CPageAnswer& answer, const std::string& extraHeaders, bool keepAlive) {
  CResponseHead head = CResponseHead::ForPage(answer.status);
  head.AddLines(extraHeaders)
      .Add("Content-Length", answer.bodySource ? answer.bodyLength : static_cast<std::int64_t>(answer.body.size()))
      .AddConnection(keepAlive);
  if (answer.noCache) head.Add("Pragma", "no-cache").Add("Cache-Control", "no-cache");
  head.Add("Content-Type", answer.contentType).AddLines(answer.typeHeaders);
  return head.Finish();
}

}  // namespace

void WritePageAnswer(const CPageAnswer& answer, bool keepAlive, bool headOnly, CResponse& response) {
  std::string bytes = PageHead(answer, answer.extraHeaders, keepAlive);
  // A head cut at its limit would lose its end and garble the response; the
  // extra lines are what make it long, so they are dropped.
  if (bytes.size() > kPageHeadLimit) bytes = PageHead(answer, "", keepAlive);
  if (!headOnly) bytes += answer.body;
  response.SetBytes(bytes, KnownStatus(answer.status));
  if (answer.bodySource && !headOnly) {
    response.m_pBody = answer.bodySource;
    response.m_nBodyRemaining = answer.bodyLength;
  }
}

}  // namespace velto

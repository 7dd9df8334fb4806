#include "site/PageResponse.h"

#include "http/AnswerWriter.h"

namespace velto {

namespace {

// Browsers of the time refused longer heads; only the extra lines (cookies)
// can make one that long.
constexpr std::size_t kPageHeadLimit = 2040;

}  // namespace

CAnswer AnswerOfPage(CPageAnswer page) {
  CAnswer answer = CAnswer::Page(page.status);
  answer.AddDroppableLines(page.extraHeaders).AddLength().AddConnection();
  if (page.noCache) answer.Add("Pragma", "no-cache").Add("Cache-Control", "no-cache");
  answer.Add("Content-Type", page.contentType).AddLines(page.typeHeaders);
  answer.LimitHead(kPageHeadLimit);
  if (page.bodySource) {
    answer.SetSource(std::move(page.bodySource), page.bodyLength);
  } else {
    answer.SetBytes(std::move(page.body));
  }
  return answer;
}

void WritePageAnswer(const CPageAnswer& answer, bool keepAlive, bool headOnly, CResponse& response) {
  WriteAnswer(AnswerOfPage(answer), {.headOnly = headOnly, .keepAlive = keepAlive}, response);
}

}  // namespace velto

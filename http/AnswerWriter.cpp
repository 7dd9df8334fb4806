#include "http/AnswerWriter.h"

#include <cstring>

#include "http/ResponseHead.h"
#include "platform/GmtDate.h"

namespace velto {

namespace {

// Files have always announced their length in this spelling; error pages
// and the gallery's pages in the other.
std::string_view LengthName(AnswerKind kind) { return kind == AnswerKind::kFile ? "Content-length" : "Content-Length"; }

std::string HeadText(const CAnswer& answer, bool keepAlive, bool withDroppable) {
  CResponseHead head =
      answer.Kind() == AnswerKind::kPage ? CResponseHead::ForPage(answer.Status()) : CResponseHead(answer.Status());
  for (const CAnswer::HeadLine& line : answer.Head()) {
    switch (line.line) {
      case CAnswer::Line::kText:
        head.AddLines(line.text);
        break;
      case CAnswer::Line::kDroppable:
        if (withDroppable) head.AddLines(line.text);
        break;
      case CAnswer::Line::kLength:
        head.Add(LengthName(answer.Kind()), answer.BodyLength());
        break;
      case CAnswer::Line::kConnection:
        head.AddConnection(keepAlive);
        break;
      case CAnswer::Line::kDate:
        head.Add("Date", HttpDate());
        break;
    }
  }
  return head.Finish();
}

}  // namespace

std::string AnswerHead(const CAnswer& answer, bool keepAlive) {
  std::string head = HeadText(answer, keepAlive, true);
  // A head cut at its limit would lose its end and garble the response; the
  // droppable lines (cookies) are what make one that long.
  if (answer.HeadLimit() != 0 && head.size() > answer.HeadLimit()) head = HeadText(answer, keepAlive, false);
  return head;
}

void WriteAnswer(CAnswer answer, const AnswerFraming& framing, CResponse& response) {
  response.Reset();
  response.m_bKeepAlive = framing.keepAlive && answer.KeepsConnection();
  response.m_nStatus = KnownStatus(answer.Status());
  response.Append(AnswerHead(answer, response.m_bKeepAlive));
  // A HEAD's client reads no body: bytes after the head would start the
  // next response.
  if (framing.headOnly) return;
  auto& body = answer.Body();
  if (auto* bytes = std::get_if<std::string>(&body)) {
    response.Append(*bytes);
  } else if (auto* file = std::get_if<CAnswer::FileBody>(&body)) {
    // An empty body leaves nothing for sendfile to move.
    if (file->length <= 0 || !file->file.Seek(file->offset)) return;
    response.m_hFile = std::move(file->file);
    // Streaming stops at the announced length even if the file grows meanwhile.
    response.m_nFileRemaining = file->length;
  } else if (auto* source = std::get_if<CAnswer::SourceBody>(&body)) {
    response.m_pBody = std::move(source->source);
    response.m_nBodyRemaining = source->length;
  }
}

}  // namespace velto

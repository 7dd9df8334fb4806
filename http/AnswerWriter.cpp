#include "http/AnswerWriter.h"

#include <cstring>

#include "http/HttpTexts.h"
#include "http/ResponseHead.h"
#include "platform/GmtDate.h"

namespace velto {

namespace {

// Files have always announced their length in this spelling; error pages
// and the gallery's pages in the other.
std::string_view LengthName(AnswerKind kind) { return kind == AnswerKind::kFile ? "Content-length" : "Content-Length"; }

// The head, ended by its empty line, through append(std::string_view).
template <class Append>
void WriteHead(const CAnswer& answer, bool keepAlive, bool withDroppable, Append&& append) {
  const int status = answer.Status();
  append(kProtocol);
  append(" ");
  append(answer.Kind() == AnswerKind::kPage ? PageStatusText(status) : StatusText(status));
  append("\r\nServer: ");
  append(kServerName);
  append("\r\n");
  const std::string_view lines = answer.Lines();
  std::size_t done = 0;
  for (const CAnswer::Mark& mark : answer.Marks()) {
    append(lines.substr(done, mark.at - done));
    done = mark.at;
    switch (mark.line) {
      case CAnswer::Line::kDroppable:
        if (withDroppable) append(lines.substr(mark.at, mark.end - mark.at));
        done = mark.end;
        break;
      case CAnswer::Line::kLength:
        append(LengthName(answer.Kind()));
        append(": ");
        append(std::to_string(answer.BodyLength()));
        append("\r\n");
        break;
      case CAnswer::Line::kConnection:
        append("Connection: ");
        append(ConnectionValue(keepAlive));
        append("\r\n");
        break;
      case CAnswer::Line::kDate:
        append("Date: ");
        append(HttpDate());
        append("\r\n");
        break;
    }
  }
  append(lines.substr(done));
  append("\r\n");
}

}  // namespace

std::string AnswerHead(const CAnswer& answer, bool keepAlive) {
  std::string head;
  auto append = [&head](std::string_view text) { head += text; };
  WriteHead(answer, keepAlive, true, append);
  // A head cut at its limit would lose its end and garble the response; the
  // droppable lines (cookies) are what make one that long.
  if (answer.HeadLimit() != 0 && head.size() > answer.HeadLimit()) {
    head.clear();
    WriteHead(answer, keepAlive, false, append);
  }
  return head;
}

void WriteAnswer(CAnswer&& answer, const AnswerFraming& framing, CResponse& response) {
  response.Reset();
  response.m_bKeepAlive = framing.keepAlive && answer.KeepsConnection();
  response.m_nStatus = KnownStatus(answer.Status());
  if (answer.HeadLimit() != 0) {
    response.Append(AnswerHead(answer, response.m_bKeepAlive));
  } else {
    // Straight into the send buffer: a file's head costs no string of its own.
    WriteHead(answer, response.m_bKeepAlive, true, [&response](std::string_view text) { response.Append(text); });
  }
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

#pragma once
// One answer to a request, as a value: its status, its head's lines in
// order and a body that is bytes, a part of an open file (sent by sendfile)
// or a source pulled while it is sent. What the answer says is the site's;
// how it becomes bytes is the writer's (http/AnswerWriter.h), which also
// fills in the lines that depend on the connection and the body: the
// length, "Connection" and "Date" go where the answer marks them.
//
//   CAnswer answer = CAnswer::File(200);
//   answer.Add("Content-type", "text/css").AddLength();
//   answer.SetBytes("body{}");

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "http/BodySource.h"
#include "platform/File.h"

namespace velto {

// The spelling an answer's head takes: files and their refusals as they
// have always been, error pages, and the gallery's own pages.
enum class AnswerKind {
  kFile,   // "200 OK"; "Content-length"
  kError,  // "404 Not Found"; "Content-Length"
  kPage,   // the pages' status texts ("200 Ok"); "Content-Length"
};

class CAnswer {
 public:
  // A part of an open file, from offset on, length bytes.
  struct FileBody {
    CFile file;
    std::int64_t offset = 0;
    std::int64_t length = 0;
  };
  // A body made while it is sent, announced at length bytes.
  struct SourceBody {
    std::shared_ptr<CBodySource> source;
    std::int64_t length = 0;
  };
  // Where the writer puts what only it knows, or a span of the lines it
  // may leave out.
  enum class Line { kLength, kConnection, kDate, kDroppable };
  struct Mark {
    Line line;
    std::size_t at;   // offset in Lines()
    std::size_t end;  // kDroppable: the span's end; else at
  };

  // The status line, "Server", "Connection" and "Date"; then the caller's.
  static CAnswer File(int status);
  // An error page: "Connection", "Date", its length and the page.
  static CAnswer Error(int status, std::string page);
  // The status line and "Server" only; the page places the rest.
  static CAnswer Page(int status);

  CAnswer(CAnswer&&) = default;
  CAnswer& operator=(CAnswer&&) = default;

  CAnswer& Add(std::string_view name, std::string_view value);
  CAnswer& Add(std::string_view name, std::int64_t value);
  // Lines already formatted, each ended by CR LF.
  CAnswer& AddLines(std::string_view lines);
  // Lines that are left out when the head would pass its limit with them.
  CAnswer& AddDroppableLines(std::string_view lines);
  CAnswer& AddLength();
  CAnswer& AddConnection();
  CAnswer& AddDate();

  void SetBytes(std::string bytes) { m_body = std::move(bytes); }
  void SetFile(CFile&& file, std::int64_t offset, std::int64_t length) {
    FileBody& body = m_body.emplace<FileBody>();
    body.file = std::move(file);
    body.offset = offset;
    body.length = length;
  }
  void SetSource(std::shared_ptr<CBodySource> source, std::int64_t length) {
    m_body = SourceBody{std::move(source), length};
  }
  // The head longer than limit bytes drops its droppable lines.
  void LimitHead(std::size_t limit) { m_nHeadLimit = limit; }
  // The body ends only with the connection (a folder's answer has no length).
  void EndsConnection() { m_bEndsConnection = true; }

  int Status() const { return m_nStatus; }
  AnswerKind Kind() const { return m_kind; }
  // The caller's lines, each ended by CR LF, in order, and the marks in them
  // in order of their offsets.
  const std::string& Lines() const { return m_lines; }
  std::span<const Mark> Marks() const { return {m_marks.data(), m_nMarks}; }
  std::size_t HeadLimit() const { return m_nHeadLimit; }
  bool KeepsConnection() const { return !m_bEndsConnection; }
  // The length the body announces.
  std::int64_t BodyLength() const;
  std::variant<std::string, FileBody, SourceBody>& Body() { return m_body; }
  const std::variant<std::string, FileBody, SourceBody>& Body() const { return m_body; }

 private:
  CAnswer(int status, AnswerKind kind);
  CAnswer& AddMark(Line line);

  int m_nStatus;
  AnswerKind m_kind;
  std::string m_lines;
  // Each kind needs three (length, connection, date or a droppable span);
  // held in place, so an answer's head costs one allocation.
  static constexpr std::size_t kMostMarks = 8;
  std::array<Mark, kMostMarks> m_marks{};
  std::size_t m_nMarks = 0;
  std::variant<std::string, FileBody, SourceBody> m_body;
  std::size_t m_nHeadLimit = 0;  // 0: none
  bool m_bEndsConnection = false;
};

}  // namespace velto

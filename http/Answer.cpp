#include "http/Answer.h"

namespace velto {

CAnswer CAnswer::File(int status) {
  CAnswer answer(status, AnswerKind::kFile);
  answer.AddConnection().AddDate();
  return answer;
}

CAnswer CAnswer::Error(int status, std::string page) {
  CAnswer answer(status, AnswerKind::kError);
  answer.AddConnection().AddDate().AddLength();
  answer.SetBytes(std::move(page));
  return answer;
}

CAnswer CAnswer::Page(int status) { return CAnswer(status, AnswerKind::kPage); }

CAnswer::CAnswer(int status, AnswerKind kind) : m_nStatus(status), m_kind(kind) {
  // A file's head fits, so its lines are one allocation.
  m_lines.reserve(192);
}

CAnswer& CAnswer::Add(std::string_view name, std::string_view value) {
  m_lines += name;
  m_lines += ": ";
  m_lines += value;
  m_lines += "\r\n";
  return *this;
}

CAnswer& CAnswer::Add(std::string_view name, std::int64_t value) {
  return Add(name, std::string_view(std::to_string(value)));
}

CAnswer& CAnswer::AddLines(std::string_view lines) {
  m_lines += lines;
  return *this;
}

CAnswer& CAnswer::AddDroppableLines(std::string_view lines) {
  const std::size_t at = m_lines.size();
  m_lines += lines;
  // Past the marks' room the lines stay, as ordinary ones.
  if (m_nMarks < kMostMarks) m_marks[m_nMarks++] = {Line::kDroppable, at, m_lines.size()};
  return *this;
}

CAnswer& CAnswer::AddMark(Line line) {
  // A maker that asks for more marks than any kind needs gets the first eight.
  if (m_nMarks < kMostMarks) m_marks[m_nMarks++] = {line, m_lines.size(), m_lines.size()};
  return *this;
}

CAnswer& CAnswer::AddLength() { return AddMark(Line::kLength); }

CAnswer& CAnswer::AddConnection() { return AddMark(Line::kConnection); }

CAnswer& CAnswer::AddDate() { return AddMark(Line::kDate); }

std::int64_t CAnswer::BodyLength() const {
  if (const auto* bytes = std::get_if<std::string>(&m_body)) return static_cast<std::int64_t>(bytes->size());
  if (const auto* file = std::get_if<FileBody>(&m_body)) return file->length;
  return std::get<SourceBody>(m_body).length;
}

}  // namespace velto

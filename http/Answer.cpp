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

CAnswer& CAnswer::Add(std::string_view name, std::string_view value) {
  std::string line;
  line.reserve(name.size() + value.size() + 4);
  line += name;
  line += ": ";
  line += value;
  line += "\r\n";
  m_head.push_back({Line::kText, std::move(line)});
  return *this;
}

CAnswer& CAnswer::Add(std::string_view name, std::int64_t value) {
  return Add(name, std::string_view(std::to_string(value)));
}

CAnswer& CAnswer::AddLines(std::string_view lines) {
  if (!lines.empty()) m_head.push_back({Line::kText, std::string(lines)});
  return *this;
}

CAnswer& CAnswer::AddDroppableLines(std::string_view lines) {
  if (!lines.empty()) m_head.push_back({Line::kDroppable, std::string(lines)});
  return *this;
}

CAnswer& CAnswer::AddLength() {
  m_head.push_back({Line::kLength, {}});
  return *this;
}

CAnswer& CAnswer::AddConnection() {
  m_head.push_back({Line::kConnection, {}});
  return *this;
}

CAnswer& CAnswer::AddDate() {
  m_head.push_back({Line::kDate, {}});
  return *this;
}

std::int64_t CAnswer::BodyLength() const {
  if (const auto* bytes = std::get_if<std::string>(&m_body)) return static_cast<std::int64_t>(bytes->size());
  if (const auto* file = std::get_if<FileBody>(&m_body)) return file->length;
  return std::get<SourceBody>(m_body).length;
}

}  // namespace velto

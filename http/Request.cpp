#include "http/Request.h"

#include "platform/AsciiCase.h"

namespace velto {

std::string CRequest::GetHeader(const std::string& name) const {
  auto found = m_headers.find(AsciiLower(name));
  return found == m_headers.end() ? std::string() : found->second;
}

bool CRequest::IsHead() const { return EqualsNoCase(m_strMethod, "HEAD"); }

}  // namespace velto

#include "http/Request.h"

#include <algorithm>

#include "platform/AsciiCase.h"

namespace velto {

std::string CRequest::GetHeader(const std::string& name) const {
  // Most callers name the header in lower case already: no copy to look it up.
  const bool lower = std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  auto found = lower ? m_headers.find(name) : m_headers.find(AsciiLower(name));
  return found == m_headers.end() ? std::string() : found->second;
}

bool CRequest::IsHead() const { return EqualsNoCase(m_strMethod, "HEAD"); }

}  // namespace velto

#include "http/Request.h"

#include <algorithm>
#include <cctype>

namespace velto {

std::string CRequest::GetHeader(const std::string& name) const {
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  auto found = m_headers.find(key);
  return found == m_headers.end() ? std::string() : found->second;
}

}  // namespace velto

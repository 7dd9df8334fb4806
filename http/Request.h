#pragma once
// One HTTP request as read from a connection, and the file that answers it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace velto {

class CRequest {
 public:
  virtual ~CRequest() = default;

  // Lower-cases the name; an empty text when the header was not sent.
  std::string GetHeader(const std::string& name) const;

  std::string m_strMethod;   // as sent; empty until the request line is parsed
  std::string m_strPath;     // decoded, no query, no trailing "/", "/" for the root
  std::string m_strVersion;
  std::unordered_map<std::string, std::string> m_headers;  // by lower-cased name
  std::vector<char> m_body;
  std::int64_t m_nContentLength = 0;
  std::string m_strFilePath;         // file or folder that answers the request
  std::uint32_t m_dwAttributes = 0;  // FileAttribute bits of m_strFilePath
  int m_nKind = 0;                   // 0 plain, 1 query, 2 first script list, 4 second
  std::string m_strQuery;            // raw text after "?", "/" when none
};

}  // namespace velto

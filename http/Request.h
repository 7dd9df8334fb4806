#pragma once
// One HTTP request as read from a connection.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "http/BodySink.h"

namespace velto {

// What a request asks of the file it names: the file itself, or (with a
// query) to run it as a script, which the gallery never does.
enum class RequestKind {
  kPlain = 0,
  kQuery = 1,   // a query came with the path
  kScript = 2,  // a query on a file of the script list ("bat", "exe", "dll")
};

class CRequest {
 public:
  CRequest() = default;
  virtual ~CRequest() = default;
  // Moved, never copied: a body sink has one owner.
  CRequest(CRequest&&) = default;
  CRequest& operator=(CRequest&&) = default;

  // Lower-cases the name; an empty text when the header was not sent.
  std::string GetHeader(const std::string& name) const;
  // A HEAD, in any letter case: answered as its GET, without the body.
  bool IsHead() const;

  std::string m_strMethod;  // as sent; empty until the request line is parsed
  std::string m_strPath;    // decoded, no query, no trailing "/", "/" for the root
  std::string m_strVersion;
  std::unordered_map<std::string, std::string> m_headers;  // by lower-cased name
  std::vector<char> m_body;
  std::int64_t m_nContentLength = 0;
  // Set by the handler before the body is read (CRequestHandler::
  // AnswerBeforeBody): the body goes there instead of m_body.
  std::unique_ptr<CBodySink> m_pBodySink;
  std::int64_t m_nBodyRead = 0;  // bytes handed to the sink so far
  RequestKind m_nKind = RequestKind::kPlain;
  std::string m_strQuery;  // raw text after "?", "/" when none
};

}  // namespace velto

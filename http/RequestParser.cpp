#include "http/RequestParser.h"

#include <cctype>
#include <limits>

#include "gallery/TextRoutines.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string TrimLeft(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

std::string TrimRight(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

// The router relies on "/" meaning "nothing here".
void StripTrailingSlashes(std::string& text) {
  std::size_t last = text.find_last_not_of('/');
  if (last == std::string::npos)
    text.assign(1, '/');
  else
    text.resize(last + 1);
}

// Leading decimal number as atoi reads it, saturated instead of overflowing.
std::int64_t LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr std::int64_t kCap = std::numeric_limits<std::int64_t>::max() / 10 - 10;
  std::int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (value < kCap) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

bool CRequestParser::GetLine(const char* data, int n, int& pos) {
  while (pos < n) {
    char c = data[pos++];
    if (c == '\n') return true;
    if (c == '\r') continue;
    if (m_strLine.size() >= kMaxLineLength) {
      m_bRejected = true;
      return false;
    }
    m_strLine.push_back(c);
  }
  return false;
}

void CRequestParser::ParseLine(CRequest& request) {
  if (m_nState == kRequestLine) {
    ParseRequestLine(request);
    m_nState = kHeaders;
  } else if (++m_nHeaderLines > kMaxHeaderLines) {
    m_bRejected = true;
  } else {
    ParseHeaderLine(request);
  }
  m_strLine.clear();
}

void CRequestParser::ParseRequestLine(CRequest& request) {
  std::size_t space = m_strLine.find(' ');
  if (space == std::string::npos) return;  // the method stays empty
  request.m_strMethod = m_strLine.substr(0, space);
  std::string rest = TrimLeft(m_strLine.substr(space + 1));

  space = rest.find(' ');
  if (space != std::string::npos) {
    request.m_strPath = rest.substr(0, space);
    request.m_strVersion = TrimLeft(rest.substr(space + 1));
  } else {
    request.m_strPath = TrimRight(rest);
  }

  std::size_t question = request.m_strPath.find('?');
  if (question != std::string::npos) {
    request.m_strQuery = request.m_strPath.substr(question + 1);
    request.m_strPath.erase(question);
    request.m_nKind = 1;
  }
  StripTrailingSlashes(request.m_strPath);
  StripTrailingSlashes(request.m_strQuery);

  // Undecodable paths stay as sent; a decoded NUL stays in for the
  // dispatcher to refuse.
  std::string decoded;
  PercentDecode(request.m_strPath, decoded);
  std::string converted;
  if (Utf8ToAnsi(decoded, converted)) request.m_strPath = std::move(converted);
}

void CRequestParser::ParseHeaderLine(CRequest& request) {
  std::size_t colon = m_strLine.find(':');
  if (colon == std::string::npos) return;
  request.m_headers[AsciiLower(std::string_view(m_strLine).substr(0, colon))] = TrimLeft(m_strLine.substr(colon + 1));
}

bool CRequestParser::ReadContentLength(CRequest& request) {
  std::string value = request.GetHeader("Content-Length");
  if (value.empty()) return false;
  request.m_nContentLength = LeadingNumber(value);
  return true;
}

void CRequestParser::ReadBody(CRequest& request, const char* data, int n, int pos) {
  // Never more than the declared length is kept, so nothing is cut later.
  const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(request.m_nContentLength, 0));
  if (pos < n && request.m_body.size() < wanted) {
    std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n - pos), wanted - request.m_body.size());
    request.m_body.insert(request.m_body.end(), data + pos, data + pos + take);
  }
  if (request.m_body.size() >= wanted) m_nState = kComplete;
}

void CRequestParser::Feed(CRequest& request, const char* data, int n, int& pos) {
  if (m_bRejected || m_nState == kComplete) return;
  if (m_nState == kBody) {
    ReadBody(request, data, n, pos);
    return;
  }
  while (GetLine(data, n, pos)) {
    if (m_strLine.empty()) {
      m_nState = kBody;
      break;
    }
    ParseLine(request);
    if (m_bRejected) return;
  }
  if (m_bRejected || m_nState != kBody) return;
  if (!ReadContentLength(request)) {
    m_nState = kComplete;
    return;
  }
  if (request.m_nContentLength < 0 || request.m_nContentLength > kMaxBodyLength) {
    m_bRejected = true;
    return;
  }
  ReadBody(request, data, n, pos);
}

void CRequestParser::Reset() {
  m_strLine.clear();
  m_nState = kRequestLine;
  m_nHeaderLines = 0;
  m_bRejected = false;
}

}  // namespace velto

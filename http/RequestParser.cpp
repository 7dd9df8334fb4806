#include "http/RequestParser.h"

#include <cctype>
#include <cstring>
#include <limits>

#include "platform/AsciiCase.h"
#include "platform/TextRoutines.h"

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

bool IsAllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A declared length of all digits, saturated instead of overflowing.
std::int64_t DecimalNumber(const std::string& digits) {
  constexpr std::int64_t kCap = std::numeric_limits<std::int64_t>::max() / 10 - 10;
  std::int64_t value = 0;
  for (char c : digits) {
    if (value < kCap) value = value * 10 + (c - '0');
  }
  return value;
}

// The characters of a header value list such as "gzip, chunked".
bool IsTokenList(const std::string& text) {
  if (TrimRight(TrimLeft(text)).empty()) return false;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == ',' || c == ' ' || c == '\t' || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c)))
      continue;
    return false;
  }
  return true;
}

// "http://host:port/path" becomes "/path"; the authority is not checked,
// as the Host header is not either.
void StripAbsoluteForm(std::string& target) {
  for (const char* scheme : {"http://", "https://"}) {
    std::size_t length = std::strlen(scheme);
    if (target.size() < length || !EqualsNoCase(std::string_view(target).substr(0, length), scheme)) continue;
    std::size_t pathStart = target.find_first_of("/?", length);
    if (pathStart == std::string::npos) {
      target = "/";
    } else {
      target.erase(0, pathStart);
      if (target[0] == '?') target.insert(0, "/");
    }
    return;
  }
}

}  // namespace

bool CRequestParser::GetLine(const char* data, int n, int& pos) {
  while (pos < n) {
    char c = data[pos++];
    if (c == '\n') {
      m_bCarriageReturn = false;
      return true;
    }
    // A CR that does not end its line, or a NUL, is read differently by
    // other programs on the way ("/defa\rult.htm"): nothing is guessed.
    if (m_bCarriageReturn || c == '\0') {
      Reject(400);
      return false;
    }
    if (c == '\r') {
      m_bCarriageReturn = true;
      continue;
    }
    if (m_strLine.size() >= kMaxLineLength) {
      Reject(400);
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
    Reject(400);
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
  StripAbsoluteForm(request.m_strPath);

  std::size_t question = request.m_strPath.find('?');
  if (question != std::string::npos) {
    request.m_strQuery = request.m_strPath.substr(question + 1);
    request.m_strPath.erase(question);
    request.m_nKind = RequestKind::kQuery;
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

// A header line that others could read as another header, or as part of
// the one before, is refused rather than guessed at.
void CRequestParser::ParseHeaderLine(CRequest& request) {
  std::size_t colon = m_strLine.find(':');
  if (colon == std::string::npos || colon == 0 || IsBlank(m_strLine[0]) || IsBlank(m_strLine[colon - 1])) {
    Reject(400);  // no colon, an empty name, an obs-fold line, or blanks before the colon
    return;
  }
  std::string name = AsciiLower(std::string_view(m_strLine).substr(0, colon));
  std::string value = TrimLeft(m_strLine.substr(colon + 1));
  auto [entry, inserted] = request.m_headers.try_emplace(name, value);
  if (inserted) return;
  // Two lengths that differ leave the body's end unknown.
  if (name == "content-length" && TrimRight(entry->second) != TrimRight(value)) {
    Reject(400);
    return;
  }
  entry->second = std::move(value);
}

bool CRequestParser::ReadContentLength(CRequest& request) {
  std::string value = request.GetHeader("content-length");
  if (value.empty()) return false;
  value = TrimRight(value);
  if (!IsAllDigits(value)) {
    Reject(400);
    return false;
  }
  request.m_nContentLength = DecimalNumber(value);
  return true;
}

void CRequestParser::ReadBody(CRequest& request, const char* data, int n, int& pos) {
  if (request.m_pBodySink) return ReadBodyIntoSink(request, data, n, pos);
  // Never more than the declared length is kept, so nothing is cut later.
  const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(request.m_nContentLength, 0));
  if (pos < n && request.m_body.size() < wanted) {
    std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n - pos), wanted - request.m_body.size());
    request.m_body.insert(request.m_body.end(), data + pos, data + pos + take);
    pos += static_cast<int>(take);
  }
  if (request.m_body.size() >= wanted) m_nState = kComplete;
}

void CRequestParser::ReadBodyIntoSink(CRequest& request, const char* data, int n, int& pos) {
  const std::int64_t left = request.m_nContentLength - request.m_nBodyRead;
  const auto take = static_cast<std::size_t>(std::min<std::int64_t>(n - pos, left));
  if (take > 0 && !request.m_pBodySink->Take(data + pos, take)) return Reject(500);
  pos += static_cast<int>(take);
  request.m_nBodyRead += static_cast<std::int64_t>(take);
  if (request.m_nBodyRead >= request.m_nContentLength) m_nState = kComplete;
}

void CRequestParser::FeedHead(CRequest& request, const char* data, int n, int& pos) {
  if (IsRejected() || m_nState == kComplete || m_nState == kBody) return;
  while (GetLine(data, n, pos)) {
    if (m_strLine.empty()) {
      // Empty lines before a request line are skipped, as clients may send
      // one after a body.
      if (m_nState == kRequestLine) continue;
      EndHead(request);
      return;
    }
    ParseLine(request);
    if (IsRejected()) return;
  }
}

void CRequestParser::EndHead(CRequest& request) {
  if (request.m_headers.count("transfer-encoding")) {
    const std::string& coding = request.m_headers["transfer-encoding"];
    // Chunked bodies are not read: their chunks must never be taken for
    // requests. A coding beside a length, or one that is no list, is malformed.
    Reject(!IsTokenList(coding) || request.m_headers.count("content-length") ? 400 : 501);
    return;
  }
  if (!ReadContentLength(request)) {
    if (!IsRejected()) m_nState = kComplete;
    return;
  }
  // Judged once the handler had its chance to take the body into a sink.
  m_bLongBody = request.m_nContentLength > kMaxBodyLength;
  m_nState = kBody;
}

void CRequestParser::Feed(CRequest& request, const char* data, int n, int& pos) {
  FeedHead(request, data, n, pos);
  if (IsRejected() || m_nState != kBody) return;
  if (m_bLongBody && !request.m_pBodySink) return Reject(400);
  ReadBody(request, data, n, pos);
}

void CRequestParser::Reset() {
  m_strLine.clear();
  m_nState = kRequestLine;
  m_nHeaderLines = 0;
  m_nRejectStatus = 0;
  m_bCarriageReturn = false;
  m_bLongBody = false;
}

}  // namespace velto

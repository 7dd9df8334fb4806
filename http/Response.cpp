#include "http/Response.h"

#include <algorithm>
#include <cstring>

#include "gallery/GmtDate.h"
#include "gallery/Templates.h"

namespace velto {

namespace {

constexpr std::size_t kGrowthStep = 16384;
constexpr int kErrorTemplate = 137;
constexpr std::size_t kErrorPageMargin = 1024;

struct CodeText {
  int code;
  const char* text;
};

constexpr CodeText kStatusTexts[] = {
    {200, "200 OK"},
    {201, "201 Created"},
    {202, "202 Accepted"},
    {204, "204 No Content"},
    {301, "301 Moved Permanently"},
    {302, "302 Redirection"},
    {304, "304 Not Modified"},
    {400, "400 Bad Request"},
    {401, "401 Unauthorized"},
    {403, "403 Forbidden"},
    {404, "404 Not Found"},
    {500, "500 Internal Server Error"},
    {501, "501 Not Implemented"},
    {502, "502 Bad Gateway"},
    {503, "503 Service Unavailable"},
};

constexpr CodeText kErrorTitles[] = {
    {400, "HTTP Error 400 - Bad Request"},
    {401, "HTTP Error 401 - Unauthorized"},
    {403, "HTTP Error 403 - Forbidden"},
    {404, "HTTP Error 404 - Not Found"},
    {500, "HTTP Error 500 - Server Error"},
    {501, "HTTP Error 501 - Not Implemented"},
    {502, "HTTP Error 502 - Bad Gateway"},
    {503, "HTTP Error 503"},
};

const char* FindText(const CodeText* table, std::size_t count, int code) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].code == code) return table[i].text;
  }
  return nullptr;
}

}  // namespace

std::string HttpDate(const std::time_t* time) {
  // A connection asks for the same second (its Date, a file's Last-Modified)
  // again and again; formatting it costs more than remembering it.
  struct Formatted {
    std::time_t when = -1;
    std::string text;
  };
  thread_local Formatted now, given;
  Formatted& slot = time ? given : now;
  std::time_t when = time ? *time : std::time(nullptr);
  if (slot.when != when || slot.text.empty()) {
    slot.text = FormatGmtDate(when);
    slot.when = when;
  }
  return slot.text;
}

std::string StatusText(int code) {
  const char* text = FindText(kStatusTexts, std::size(kStatusTexts), code);
  return text ? text : "";
}

std::string ErrorTitle(int code) {
  const char* text = FindText(kErrorTitles, std::size(kErrorTitles), code);
  return text ? text : ErrorTitle(404);
}

CResponse::CResponse() : m_send(kSendBufferSize, '\0') {}

void CResponse::Append(std::string_view text) {
  if (m_nPending + text.size() > m_send.size()) {
    m_send.resize(m_nPending + ((text.size() / kGrowthStep) + 1) * kGrowthStep);
  }
  std::memcpy(m_send.data() + m_nPending, text.data(), text.size());
  m_nPending += text.size();
}

void CResponse::StartResponse(std::string_view statusText) {
  Append(kProtocol);
  Append(" ");
  Append(statusText);
  Append("\r\n");
  AddHeader("Server", kServerName);
  AddHeader("Connection", ConnectionValue(m_bKeepAlive));
  AddHeader("Date", HttpDate());
}

void CResponse::StartResponse(int code) {
  m_nStatus = code;
  StartResponse(StatusText(code));
}

void CResponse::AddHeader(std::string_view name, std::string_view value) {
  Append(name);
  Append(": ");
  Append(value);
  Append("\r\n");
}

void CResponse::AddHeaderInt(std::string_view name, std::int64_t value) {
  AddHeader(name, std::to_string(value));
}

void CResponse::SendError(int code) {
  StartResponse(code);
  std::string format;
  LoadTemplate(kErrorTemplate, format);
  std::string page = FormatTemplate(format, kErrorPageMargin, ErrorTitle(code).c_str());
  AddHeaderInt("Content-Length", static_cast<std::int64_t>(page.size()));
  Append("\r\n");
  Append(page);
}

void CResponse::SetBytes(std::string_view bytes, int status) {
  m_send.assign(bytes.begin(), bytes.end());
  m_nPending = bytes.size();
  m_nStatus = status;
}

bool CResponse::ReadNextChunk() {
  if (!m_hFile.IsOpen()) return false;
  // A gallery response may have left a small buffer; chunks are never smaller.
  if (m_send.size() < kSendBufferSize) m_send.resize(kSendBufferSize);
  std::int64_t wanted = static_cast<std::int64_t>(m_send.size());
  if (m_nFileRemaining >= 0) wanted = std::min(wanted, m_nFileRemaining);
  std::int64_t got = wanted > 0 ? m_hFile.Read(m_send.data(), wanted) : 0;
  if (got <= 0) {
    m_hFile.Close();
    m_nPending = 0;
    return false;
  }
  if (m_nFileRemaining >= 0) m_nFileRemaining -= got;
  m_nPending = static_cast<std::size_t>(got);
  return true;
}

void CResponse::Consume(std::size_t count) {
  count = std::min(count, m_nPending);
  // The buffer keeps its size: file chunks are read at that size.
  std::memmove(m_send.data(), m_send.data() + count, m_nPending - count);
  m_nPending -= count;
}

void CResponse::Reset() {
  // Only the pending bytes count: the old contents need no clearing.
  m_send.resize(kSendBufferSize);
  m_nPending = 0;
  m_hFile.Close();
  m_nFileRemaining = -1;
  m_nStatus = 0;
  m_bBufferedFile = false;
}

}  // namespace velto

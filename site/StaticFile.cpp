#include "site/StaticFile.h"

#include <cerrno>
#include <cstdint>

#include "http/ByteRange.h"
#include "http/HttpDateParser.h"
#include "http/OpenFileCache.h"
#include "platform/AsciiCase.h"
#include "platform/ErrorText.h"
#include "platform/FileInfo.h"
#include "site/MimeTable.h"

namespace velto {

namespace {

// From the last "." on; the whole path when it has none.
std::string ExtensionWithDot(const std::string& path) {
  std::size_t dot = path.find_last_of('.');
  return dot == std::string::npos ? path : path.substr(dot);
}

// If-Range names the version a client holds the rest of: with no entity
// tags sent, only the file's own last write time matches; otherwise the
// whole file answers.
bool RangeStillApplies(const CRequest& request, const CFile& file) {
  std::string ifRange = AsciiLower(request.GetHeader("If-Range"));
  if (ifRange.empty()) return true;
  std::time_t since = 0;
  std::time_t written = 0;
  return ParseHttpDate(ifRange, since) && file.WriteTime(written) && written == since;
}

bool AnswerNotModified(const CRequest& request, CResponse& response) {
  if (EqualsNoCase(ExtensionWithDot(request.m_strFilePath), ".zpn")) return false;
  std::string since = AsciiLower(request.GetHeader("If-Modified-Since"));
  std::time_t sinceTime = 0;
  if (since.empty() || !ParseHttpDate(since, sinceTime) || IsModifiedSince(response.m_hFile, sinceTime)) return false;
  response.StartResponse(304);
  response.AddHeader("Content-length", "0");
  response.m_hFile.Close();
  response.Append("\r\n");
  return true;
}

void AnswerNotSatisfiable(std::int64_t size, CResponse& response) {
  response.StartResponse(416);
  response.AddHeader("Accept-Ranges", "bytes");
  response.AddHeader("Content-Range", "bytes */" + std::to_string(size));
  response.AddHeader("Content-length", "0");
  response.m_hFile.Close();
  response.Append("\r\n");
}

}  // namespace

FileHead SendFileHeaders(const CRequest& request, const CHomeFiles& own, CResponse& response) {
  std::uint32_t attributes = request.m_dwAttributes;
  // A FIFO, device or socket is refused before any open: opening one could
  // block the thread or touch hardware.
  if ((attributes & kAttrHidden) || (attributes & kAttrSystem)) return {.errorStatus = 403};
  if (attributes & kAttrDirectory) {
    if (own.Holds(request.m_strFilePath)) return {.errorStatus = 404};
    // The folder answer has no length, so only the close can end it: on a
    // kept connection the browser would wait for more forever.
    response.m_bKeepAlive = false;
    response.StartResponse(200);
    response.Append("\r\n");
    return {.bodyFollows = true};
  }

  std::int64_t size = -1;
  if (!COpenFileCache::Shared().Open(request.m_strFilePath, request.m_fileIdentity, response.m_hFile) ||
      (size = response.m_hFile.Size()) < 0) {
    int error = errno;
    response.m_hFile.Close();
    return {.errorStatus = ErrnoToHttpStatus(error)};
  }
  // Judged by the descriptor itself, so no link or second name gets past.
  if (own.HoldsOpenFile(response.m_hFile)) {
    response.m_hFile.Close();
    return {.errorStatus = 404};
  }

  if (AnswerNotModified(request, response)) return {};

  ByteRangeAnswer range;
  if (RangeStillApplies(request, response.m_hFile))
    range = ResolveByteRange(AsciiLower(request.GetHeader("Range")), size);
  if (range.kind == ByteRangeAnswer::Kind::kUnsatisfiable) {
    AnswerNotSatisfiable(size, response);
    return {};
  }
  const bool part = range.kind == ByteRangeAnswer::Kind::kPart;
  const std::int64_t first = part ? range.first : 0;
  const std::int64_t length = part ? range.last - range.first + 1 : size;
  if (first > 0 && !response.m_hFile.Seek(first)) {
    int error = errno;
    response.m_hFile.Close();
    return {.errorStatus = ErrnoToHttpStatus(error)};
  }

  response.StartResponse(part ? 206 : 200);
  AddContentTypeHeaders(request.m_strFilePath, response);
  response.AddHeader("Accept-Ranges", "bytes");
  if (part) {
    response.AddHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                                            "/" + std::to_string(size));
  }
  // Streaming stops at the announced length even if the file grows meanwhile.
  response.m_nFileRemaining = length;
  response.AddHeaderInt("Content-length", length);
  std::time_t written = 0;
  if (response.m_hFile.WriteTime(written)) response.AddHeader("Last-Modified", HttpDate(&written));
  response.Append("\r\n");
  return {.bodyFollows = true};
}

void StartBody(CResponse& response) {
  if (!response.m_hFile.IsOpen()) {
    response.Append("\r\n");
    return;
  }
  // The send loop moves every byte of the file by sendfile, the head held
  // back to leave with them; an empty body leaves nothing to move.
  if (response.m_nFileRemaining == 0) response.m_hFile.Close();
}

void AddContentTypeHeaders(const std::string& filePath, CResponse& response) {
  std::string extension = ExtensionWithDot(filePath);
  std::string type;
  if (LookupRegisteredType(extension, type)) {
    response.AddHeader("Content-type", type);
  } else {
    std::string key = AsciiLower(extension);
    key.erase(0, key.find_first_not_of('.'));
    if (LookupMimeType(key, type)) {
      response.AddHeader("Content-type", type);
    } else {
      response.AddHeader("Content-type", "application/octet-stream");
      type.clear();
    }
  }
  std::string lowerType = AsciiLower(type);
  if (lowerType.find("msword") != std::string::npos || lowerType.find("ms-excel") != std::string::npos) {
    response.AddHeader("Content-disposition", "attachment");
  }
}

bool IsModifiedSince(const CFile& file, std::time_t since) {
  std::time_t written = 0;
  if (!file.WriteTime(written)) return true;
  return written > since;
}

}  // namespace velto

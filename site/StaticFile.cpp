#include "site/StaticFile.h"

#include <cstdint>
#include <limits>

#include <cerrno>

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

// The start of an open-ended range 'bytes=N-'; 0 (the whole file) for every
// other form. A number too large for the file saturates, so it is refused
// as lying past the end.
std::int64_t RangeStart(const std::string& range) {
  const std::string prefix = "bytes=";
  if (range.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string byteRange = range.substr(prefix.size());
  std::size_t comma = byteRange.find(',');
  if (comma != std::string::npos && comma > 0) byteRange.resize(comma);
  std::size_t dash = byteRange.find('-');
  if (dash == std::string::npos || dash + 1 != byteRange.size()) return 0;
  std::int64_t start = 0;
  for (char c : byteRange) {
    if (c < '0' || c > '9') break;
    if (start > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::numeric_limits<std::int64_t>::max();
    start = start * 10 + (c - '0');
  }
  return start;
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

  std::int64_t start = RangeStart(AsciiLower(request.GetHeader("Range")));
  if (start > 0 && start >= size) {
    AnswerNotSatisfiable(size, response);
    return {};
  }
  if (start > 0 && !response.m_hFile.Seek(start)) {
    int error = errno;
    response.m_hFile.Close();
    return {.errorStatus = ErrnoToHttpStatus(error)};
  }

  if (start == 0) {
    response.StartResponse(200);
    AddContentTypeHeaders(request.m_strFilePath, response);
  } else {
    response.StartResponse(206);
    AddContentTypeHeaders(request.m_strFilePath, response);
    response.AddHeader("Content-Range",
                       "bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
  }
  // Streaming stops at the announced length even if the file grows meanwhile.
  response.m_nFileRemaining = size - start;
  response.AddHeaderInt("Content-length", size - start);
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

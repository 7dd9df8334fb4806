#include "site/StaticFile.h"

#include <cerrno>
#include <cstdint>

#include "http/ByteRange.h"
#include "http/HttpDateParser.h"
#include "platform/AsciiCase.h"
#include "platform/ErrorText.h"
#include "platform/FileInfo.h"
#include "platform/GmtDate.h"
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
  std::string ifRange = AsciiLower(request.GetHeader("if-range"));
  if (ifRange.empty()) return true;
  std::time_t since = 0;
  std::time_t written = 0;
  return ParseHttpDate(ifRange, since) && file.WriteTime(written) && written == since;
}

bool IsNotModified(const CRequest& request, const CLocatedFile& located, const CFile& file) {
  if (EqualsNoCase(ExtensionWithDot(located.path), ".zpn")) return false;
  std::string since = AsciiLower(request.GetHeader("if-modified-since"));
  std::time_t sinceTime = 0;
  return !since.empty() && ParseHttpDate(since, sinceTime) && !IsModifiedSince(file, sinceTime);
}

CAnswer NotModified() {
  CAnswer answer = CAnswer::File(304);
  answer.AddLength();
  return answer;
}

// The file's own answer: the whole file, the part its range asks for, or
// 416. One return, so the answer is made where the caller keeps it and the
// open file moves once, into its body.
std::optional<CAnswer> WholeOrPart(const CRequest& request, const CLocatedFile& located, CFile&& file,
                                   std::int64_t size) {
  ByteRangeAnswer range;
  if (RangeStillApplies(request, file)) range = ResolveByteRange(AsciiLower(request.GetHeader("range")), size);
  const bool part = range.kind == ByteRangeAnswer::Kind::kPart;
  std::optional<CAnswer> answer = CAnswer::File(range.kind == ByteRangeAnswer::Kind::kUnsatisfiable ? 416
                                                : part                                              ? 206
                                                                                                    : 200);
  if (range.kind == ByteRangeAnswer::Kind::kUnsatisfiable) {
    answer->Add("Accept-Ranges", "bytes").Add("Content-Range", "bytes */" + std::to_string(size)).AddLength();
  } else {
    AddContentTypeLines(located.path, *answer);
    answer->Add("Accept-Ranges", "bytes");
    if (part) {
      answer->Add("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
                                       std::to_string(size));
    }
    answer->AddLength();
    std::time_t written = 0;
    if (file.WriteTime(written)) answer->Add("Last-Modified", HttpDate(&written));
    answer->SetFile(std::move(file), part ? range.first : 0, part ? range.last - range.first + 1 : size);
  }
  return answer;
}

}  // namespace

std::optional<CAnswer> FileAnswer(const CRequest& request, const CLocatedFile& located, const CHomeFiles& own,
                                  COpenFileCache& openFiles, int& errorStatus) {
  errorStatus = 0;
  // A FIFO, device or socket is refused before any open: opening one could
  // block the thread or touch hardware.
  if (located.hidden || located.kind == EntryKind::kOther) {
    errorStatus = 403;
    return std::nullopt;
  }
  if (located.kind == EntryKind::kFolder) {
    if (own.Holds(located.path)) {
      errorStatus = 404;
      return std::nullopt;
    }
    // The folder answer has no length, so only the close can end it: on a
    // kept connection the browser would wait for more forever.
    CAnswer answer = CAnswer::File(200);
    answer.EndsConnection();
    answer.SetBytes("\r\n");
    return answer;
  }

  CFile file;
  std::int64_t size = -1;
  if (!openFiles.Open(located.path, located.identity, file) || (size = file.Size()) < 0) {
    errorStatus = ErrnoToHttpStatus(errno);
    return std::nullopt;
  }
  // Judged by the descriptor itself, so no link or second name gets past.
  if (own.HoldsOpenFile(file)) {
    errorStatus = 404;
    return std::nullopt;
  }

  if (IsNotModified(request, located, file)) return NotModified();

  return WholeOrPart(request, located, std::move(file), size);
}

void AddContentTypeLines(const std::string& filePath, CAnswer& answer) {
  std::string extension = ExtensionWithDot(filePath);
  std::string type;
  if (LookupRegisteredType(extension, type)) {
    answer.Add("Content-type", type);
  } else {
    std::string key = AsciiLower(extension);
    key.erase(0, key.find_first_not_of('.'));
    if (LookupMimeType(key, type)) {
      answer.Add("Content-type", type);
    } else {
      answer.Add("Content-type", "application/octet-stream");
      type.clear();
    }
  }
  std::string lowerType = AsciiLower(type);
  if (lowerType.find("msword") != std::string::npos || lowerType.find("ms-excel") != std::string::npos) {
    answer.Add("Content-disposition", "attachment");
  }
}

bool IsModifiedSince(const CFile& file, std::time_t since) {
  std::time_t written = 0;
  if (!file.WriteTime(written)) return true;
  return written > since;
}

}  // namespace velto

#pragma once
// Static file responses: content type, conditional requests (304), open
// ended byte ranges (206), and the start of the body.

#include <ctime>
#include <string>

#include "gallery/HomeFiles.h"
#include "http/HttpDateParser.h"
#include "http/Request.h"
#include "http/Response.h"

namespace velto {

// What SendFileHeaders wrote.
struct FileHead {
  // The head of a file or folder: StartBody follows it (m_hFile is open for
  // a file, m_nFileRemaining holds the announced length).
  bool bodyFollows = false;
  // Nonzero when nothing was written: the status of the error answer.
  int errorStatus = 0;
};

// Writes the head for request.m_strFilePath / m_dwAttributes.
// What own holds (the home's files, the thumbnail folder's listing): 404,
// as if it were not there, so that nobody learns which of them exist.
// Hidden entries and entries that are neither file nor folder: 403, never
// opened. A file that cannot be opened or read: the status its errno maps
// to (ErrnoToHttpStatus). Not modified: 304. A range starting at or past
// the end of the file: 416 with "Content-Range: bytes */SIZE". The last two
// are whole answers without a body.
FileHead SendFileHeaders(const CRequest& request, const CHomeFiles& own, CResponse& response);
// Puts a folder's final CR LF behind the head. A file's body is left to the
// send loop, whose sendfile takes it from the page cache without a copy; an
// empty file is closed.
void StartBody(CResponse& response);
void AddContentTypeHeaders(const std::string& filePath, CResponse& response);
// True when the open file was written after the given time (to the second),
// or when its write time cannot be read.
bool IsModifiedSince(const CFile& file, std::time_t since);

}  // namespace velto

#pragma once
// Static file responses: content type, conditional requests (304), open
// ended byte ranges (206), and the first chunk of the body.

#include <ctime>
#include <string>

#include "http/HttpDateParser.h"
#include "http/Request.h"
#include "http/Response.h"

namespace velto {

// Writes the head for request.m_strFilePath / m_dwAttributes. True when a
// body (or the folder's blank line) follows; m_hFile is then open for a file
// and m_nFileRemaining holds the announced body length.
// Hidden entries and entries that are neither file nor folder: 403, never
// opened. A file that cannot be opened: 503. A range starting at or past the
// end of the file: 416 with "Content-Range: bytes */SIZE" and no body.
bool SendFileHeaders(const CRequest& request, CResponse& response);
// Puts at most 10240 bytes of the file behind the head, or the final CR LF.
void SendFirstChunk(CResponse& response);
void AddContentTypeHeaders(const std::string& filePath, CResponse& response);
// True when the open file was written after the given time (to the second),
// or when its write time cannot be read.
bool IsModifiedSince(const CFile& file, std::time_t since);

}  // namespace velto

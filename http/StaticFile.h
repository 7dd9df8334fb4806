#pragma once
// Static file responses: content type, conditional requests (304), open
// ended byte ranges (206), and the first chunk of the body.

#include <ctime>
#include <string>

#include "http/Request.h"
#include "http/Response.h"

namespace velto {

// Writes the head for request.m_strFilePath / m_dwAttributes. True when a
// body (or the folder's blank line) follows; m_hFile is then open for a file.
bool SendFileHeaders(const CRequest& request, CResponse& response);
// Puts at most 10240 bytes of the file behind the head, or the final CR LF.
void SendFirstChunk(CResponse& response);
void AddContentTypeHeaders(const std::string& filePath, CResponse& response);
// Parses the three HTTP date forms from a lower-cased header value.
bool ParseHttpDate(const std::string& text, std::time_t& out);
bool IsModifiedSince(const CFile& file, std::time_t since);

}  // namespace velto

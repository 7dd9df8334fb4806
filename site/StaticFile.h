#pragma once
// Static file answers: content type, conditional requests (304), byte
// ranges (206, 416), and the file itself as the body, for sendfile.

#include <ctime>
#include <optional>
#include <string>

#include "gallery/HomeFiles.h"
#include "http/Answer.h"
#include "http/OpenFileCache.h"
#include "http/Request.h"
#include "site/LocatedFile.h"
#include "site/MimeRegistry.h"

namespace velto {

// The answer for the file or folder the lookup found, or nothing with
// errorStatus set to the status of the error answer:
// What own holds (the home's files, the thumbnail folder's listing): 404,
// as if it were not there, so that nobody learns which of them exist.
// Hidden entries and entries that are neither file nor folder: 403, never
// opened. A file that cannot be opened or read: the status its errno maps
// to (ErrnoToHttpStatus). Not modified: 304. A range that no byte of the
// file meets: 416 with "Content-Range: bytes */SIZE". The last two are
// whole answers without a body. A folder's answer is its head and one more
// CR LF, and ends the connection. The registry is asked for the type first.
std::optional<CAnswer> FileAnswer(const CRequest& request, const CLocatedFile& located, const CHomeFiles& own,
                                  COpenFileCache& openFiles, const CMimeRegistry& registry, int& errorStatus);
// "Content-type" and, for office documents, "Content-disposition".
void AddContentTypeLines(const std::string& filePath, const CMimeRegistry& registry, CAnswer& answer);
// True when the open file was written after the given time (to the second),
// or when its write time cannot be read.
bool IsModifiedSince(const CFile& file, std::time_t since);

}  // namespace velto

/*
 * Turns a status code into the text of its status line or the title of its error page, by a search
 * of one constant table. A code without a row takes the status texts of 500, through KnownStatus,
 * but the title of 404. The rows for 500 and 404, and the title of 404, must therefore stay: the
 * fallbacks use what Find returns without a null check.
 */
#include "http/ResponseHead.h"

namespace velto {

namespace {

struct CodeText {
  int code;
  const char* text;
  const char* pageText = nullptr;    // the gallery pages' own spelling, where it differs
  const char* errorTitle = nullptr;  // the line an error page shows, for the codes that have one
};

constexpr CodeText kStatusTexts[] = {
    {200, "200 OK", "200 Ok"},
    {201, "201 Created"},
    {202, "202 Accepted"},
    {204, "204 No Content"},
    {206, "206 Partial Content"},
    {301, "301 Moved Permanently"},
    {302, "302 Redirection"},
    {304, "304 Not Modified"},
    {400, "400 Bad Request", nullptr, "HTTP Error 400 - Bad Request"},
    {401, "401 Unauthorized", nullptr, "HTTP Error 401 - Unauthorized"},
    {403, "403 Forbidden", nullptr, "HTTP Error 403 - Forbidden"},
    {404, "404 Not Found", nullptr, "HTTP Error 404 - Not Found"},
    {413, "413 Content Too Large"},
    {415, "415 Unsupported Media Type"},
    {416, "416 Range Not Satisfiable"},
    {500, "500 Internal Server Error", nullptr, "HTTP Error 500 - Server Error"},
    {501, "501 Not Implemented", nullptr, "HTTP Error 501 - Not Implemented"},
    {502, "502 Bad Gateway", nullptr, "HTTP Error 502 - Bad Gateway"},
    {503, "503 Service Unavailable", nullptr, "HTTP Error 503"},
};

constexpr int kFallbackStatus = 500;
// The title of a code without one of its own.
constexpr int kFallbackTitle = 404;

const CodeText* Find(int code) {
  for (const CodeText& entry : kStatusTexts) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

int KnownStatus(int code) { return Find(code) ? code : kFallbackStatus; }

std::string_view StatusText(int code) { return Find(KnownStatus(code))->text; }

// Looks the code up directly, not through KnownStatus: 413 has a row without a title and 418 has
// no row, and both get 404's title.
std::string_view ErrorTitle(int code) {
  const CodeText* entry = Find(code);
  return entry && entry->errorTitle ? entry->errorTitle : Find(kFallbackTitle)->errorTitle;
}

// Only 200 has a spelling of its own here, "200 Ok"; 404 has none and gives "404 Not Found".
std::string_view PageStatusText(int code) {
  const CodeText* entry = Find(KnownStatus(code));
  return entry->pageText ? entry->pageText : entry->text;
}

}  // namespace velto

#pragma once
// Percent-decoding and the conversions between the system code page and
// UTF-8. The system code page here is UTF-8, so the conversions change
// nothing, but Utf8ToAnsi still reports invalid UTF-8.

#include <string>
#include <string_view>

namespace velto {

// "%" and two hex digits become that byte; any other "%" and "+" stay.
void PercentDecode(std::string_view text, std::string& out);
// Optionally "+" to space, then percent-decode, then Utf8ToAnsi; bytes that
// are not UTF-8 become U+FFFD, as a conversion from UTF-8 makes of them.
std::string DecodeFormValue(std::string_view value, bool plusToSpace);
bool IsValidUtf8(std::string_view bytes);
// The bytes as UTF-8 text for display: valid sequences as they are, each
// other byte read as Latin-1 (a name written in an old 8-bit code page
// mostly reads right).
std::string Utf8WithLatin1Fallback(std::string_view bytes);
std::string AnsiToUtf8(std::string_view text);
// Returns false (out untouched) when bytes are not valid UTF-8.
bool Utf8ToAnsi(std::string_view bytes, std::string& out);

}  // namespace velto

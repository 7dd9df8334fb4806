#pragma once
// The page templates compiled into the program, found by number and
// delivered byte for byte.

#include <string>

namespace velto {

// Replaces text with the template's bytes; a number that names no template
// leaves text as it was and returns false.
bool LoadTemplate(int number, std::string& text);

// Formats a printf-style template into a buffer of template length + margin
// characters, cutting the output at one character less than the buffer.
std::string FormatTemplate(const std::string& format, std::size_t margin, ...);

}  // namespace velto

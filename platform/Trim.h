#pragma once
// White space trimming of text, independent of the C library's locale.

#include <string_view>

namespace velto {

// The text without blanks, tabs and line breaks at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace velto

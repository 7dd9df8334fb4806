#pragma once
// Letter case of ASCII text, independent of the C library's locale.

#include <string>
#include <string_view>

namespace velto {

std::string AsciiLower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace velto

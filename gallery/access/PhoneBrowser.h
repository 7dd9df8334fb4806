#pragma once
// Whether a browser is a phone's, by its User-Agent: the marks phones'
// browsers put there ("Mobi" in Mobile Safari and Chrome for phones,
// "Android", "iPhone"). Only a hint for where to start, never a rule.

#include <string_view>

namespace velto {

bool IsPhoneBrowser(std::string_view userAgent);

}  // namespace velto

#pragma once
// The form names are compared in by the search: lower case, and the Latin
// letters without their accents, so that "Élan" and "elan" meet.

#include <string>
#include <string_view>

namespace velto {

// Letters outside Latin-1 and Latin Extended-A pass unchanged, as do bytes
// that are not UTF-8.
std::string FoldForSearch(std::string_view text);

}  // namespace velto

#pragma once
// The body of an error answer. The protocol layer knows the title of each
// status ("HTTP Error 404 - Not Found"); the page around it is the site's,
// which registers its maker once at start-up, before any server runs.
// Without one, the title stands in a page of its own.

#include <string>
#include <string_view>

namespace velto {

using ErrorPageMaker = std::string (*)(std::string_view title);

void SetErrorPageMaker(ErrorPageMaker maker);
// The page for the status actually sent (KnownStatus of code).
std::string ErrorPageBody(int code);

}  // namespace velto

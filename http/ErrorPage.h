#pragma once
// The answer to an error. The protocol layer knows the title of each status
// ("HTTP Error 404 - Not Found"); the page around it is its maker's, which
// the site gives (CRequestHandler::ErrorAnswer). The plain maker stands the
// title in a page of its own.

#include <string>
#include <string_view>

#include "http/Answer.h"

namespace velto {

using ErrorPageMaker = std::string (*)(std::string_view title);

std::string PlainErrorPage(std::string_view title);
// The error answer for the status actually sent (KnownStatus of code).
CAnswer MakeErrorAnswer(int code, ErrorPageMaker maker);

}  // namespace velto

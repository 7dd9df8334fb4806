#pragma once
// One field of a form (a post's body, or a query), decoded as the browser
// encoded it; the bytes are kept as they are (no character set
// conversion), so a password reads as typed. "" when the form has none.

#include <string>
#include <string_view>

namespace velto {

std::string FormField(std::string_view form, std::string_view name);

}  // namespace velto

#pragma once
// Request paths that carry an absolute web address ("http://host/...").

#include <string_view>

namespace velto {

// The part from the first "/" after "http://" and the host; the address
// itself when it holds no "http://", empty when no "/" follows the host.
std::string_view PathAfterHost(std::string_view address);

}  // namespace velto

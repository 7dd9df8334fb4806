#pragma once
// Where a guest goes after signing in: the address they asked for, carried
// through the sign-in form, taken back only when it names a page of this
// site. Anything that could leave the site ("//host", "/\host", a scheme)
// or break a header line goes to the main page instead.

#include <string>
#include <string_view>

#include "gallery/PageRequest.h"

namespace velto {

// A path of this site: one "/" first, not "//" or "/\", printable ASCII
// without "\" (browsers read it as "/").
bool IsSameSitePath(std::string_view address);

// address when it is a same-site path, else "/".
std::string SameSiteOrHome(std::string_view address);

// The address the request asked for, encoded as a browser sends it, with
// its query; what the sign-in form carries.
std::string AskedAddress(const CPageRequest& request);

}  // namespace velto

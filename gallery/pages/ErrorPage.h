#pragma once
// The gallery's page around an error answer's title, which the site hands
// to the protocol layer (http/ErrorPage.h).

#include <string>
#include <string_view>

namespace velto {

// The error template with the title in its last cell.
std::string GalleryErrorPage(std::string_view title);

}  // namespace velto

/*
 * Fills the error template with a title, copied first because a string_view need not end in a
 * null.
 */
#include "gallery/pages/ErrorPage.h"

#include "gallery/PageTemplates.h"

namespace velto {

namespace {

constexpr std::size_t kErrorPageMargin = 1024;

}  // namespace

std::string GalleryErrorPage(std::string_view title) {
  return FormatPage<kErrorTemplate>(kErrorPageMargin, std::string(title).c_str());
}

}  // namespace velto

/*
 * Builds an error page by filling the title into template 137, and leaves sending it to the
 * caller.
 */
#include "gallery/ErrorPage.h"

#include "gallery/TemplateText.h"

namespace velto {

namespace {

constexpr int kErrorTemplate = 137;
constexpr std::size_t kErrorPageMargin = 1024;

}  // namespace

std::string GalleryErrorPage(std::string_view title) {
  return FormatTemplateNumber(kErrorTemplate, kErrorPageMargin, std::string(title).c_str());
}

}  // namespace velto

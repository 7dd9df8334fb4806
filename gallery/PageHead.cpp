#include "gallery/GalleryRouter.h"
#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"

namespace velto {

namespace {

constexpr const char* kProductTitle = "Tessaly Digital Photo Album Manager";
constexpr std::size_t kHeadMargin = 1024;

}  // namespace

void CGalleryRouter::BuildPageHead(bool forbid, int form, const std::string& cookieTheme,
                                   const std::string& pageAddress, const std::string& query, std::string& out) {
  // The address is the request path of a folder page: it may hold any name,
  // so it is made a plain URL path before it goes into the links' attributes.
  std::string address = EscapeHtml(EncodeUrlPath(pageAddress));
  const char* a = address.c_str();
  // The budget grows with the address so a deep folder never cuts a link.
  std::string themeLinks = FormatPage<kThemeLinksTemplate>(kHeadMargin + 5 * address.size(), a, a, a, a, a);

  std::string styleSheet = ChooseStyleSheet(query, cookieTheme);
  out = FormatPage<kPageStartTemplate>(kHeadMargin, kProductTitle, styleSheet.c_str());

  int forbidFlag = forbid ? 1 : 0;
  if (form == 0) {
    out += FormatPage<kIndexHeadTemplate>(kHeadMargin + themeLinks.size(), forbidFlag, themeLinks.c_str());
  } else {
    out += FormatPage<kViewerHeadTemplate>(kHeadMargin, forbidFlag);
  }
}

}  // namespace velto

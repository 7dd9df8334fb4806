// The listing loader: shown in the listing frame while the real listing is
// fetched, and replaced by it at once.

#include <string>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/WebAddress.h"
#include "gallery/pages/GalleryPages.h"

namespace velto {

namespace {

constexpr std::size_t kLoaderMargin = 1024;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The path without its first character, after any "http://host" in front.
std::string FolderLabel(const std::string& path) {
  std::string_view label = PathAfterHost(path);
  return std::string(label.empty() ? label : label.substr(1));
}

}  // namespace

CPageAnswer CGalleryPages::LoaderPage(const std::string& cookieTheme, const std::string& path,
                                      const std::string& query, const std::string& pageType) {
  std::string styleSheet = CGalleryRouter::ThemeStyleSheet(cookieTheme);
  if (styleSheet.empty()) styleSheet = "ts_blue.css";

  const std::string listing = EncodeUrlPath(path) + "?" + ReplaceAll(query, "action=load", "action=lt");
  const char* sizeSwitch = pageType == "all" ? "<IMG class=img alt=\"12 per page\" src=\"/images/list_1.gif\">"
                                             : "<IMG class=img alt=\"100 per page\" src=\"/images/list_2.gif\">";
  const std::string trail =
      EscapeScriptString("<A class=lbl2 href='/folder.htm'> My Digital Photo Album</A> &raquo; ");
  // The label goes into the page head as markup: escaped as HTML, then as a string.
  const std::string label = EscapeScriptString(EscapeHtml(FolderLabel(path)));
  const std::string listingScript = EscapeScriptString(listing);
  const std::string listingLink = EscapeHtml(listing);

  std::size_t margin = kLoaderMargin + listingScript.size() + trail.size() + label.size() + listingLink.size();
  return CPageAnswer::Html(FormatPage<kLoaderTemplate>(margin, styleSheet.c_str(), listingScript.c_str(),
                                                      trail.c_str(), label.c_str(), sizeSwitch, listingLink.c_str()));
}

}  // namespace velto

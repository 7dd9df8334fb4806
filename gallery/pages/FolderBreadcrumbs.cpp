// The trail of links above a listing, its page-size switch and the target
// of "Up directory".

#include <string_view>

#include "gallery/HtmlEscape.h"
#include "gallery/WebAddress.h"
#include "gallery/pages/GalleryPages.h"

namespace velto {

namespace {

std::string TrailLink(std::string_view address, std::string_view name) {
  return "<A class=lbl2 href='" + EscapeHtml(EncodeUrlPath(address)) + "'>" + EscapeHtml(name) + "</A>";
}

}  // namespace

void CGalleryPages::FolderBreadcrumbs(const std::string& path, const std::string& switchImage, std::string& trail,
                                      std::string& sizeSwitch, std::string& upTarget) {
  // A path given as an absolute web address counts from the slash after its host.
  std::string_view local = PathAfterHost(path);

  trail = "<A class=lbl2 href='/folder.htm'> My Digital Photo Album</A>";
  std::size_t start = 0;
  while (start < local.size()) {
    if (local[start] == '/') {
      ++start;
      continue;
    }
    std::size_t end = local.find('/', start);
    if (end == std::string_view::npos) end = local.size();
    trail += " &raquo; ";
    trail += TrailLink(local.substr(0, end), local.substr(start, end - start));
    start = end;
  }

  // The switch reloads the listing by address, so it takes the local part too.
  sizeSwitch = "<A href=\"javascript:checkall('" + EscapeLinkScriptString(EncodeUrlPath(local)) + "')\">" +
               switchImage + "</A>";

  std::size_t last = local.rfind('/');
  if (last == 0 || last == std::string_view::npos) {
    upTarget = "1";
  } else {
    upTarget = EncodeUrlPath(local.substr(0, last)) + "?action=lt";
  }
}

}  // namespace velto

// The small page in the file viewer with the link that downloads the file.

#include <string>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/pages/GalleryPages.h"

namespace velto {

CPageAnswer CGalleryPages::DownloadPage(const std::string& path) {
  std::size_t last = path.rfind('/');
  std::string linkText = last != std::string::npos && last != 0 ? path.substr(last + 1) : path;
  const std::string target = EscapeHtml(EncodeUrlPath(path));
  const std::string text = EscapeHtml(linkText);
  std::size_t margin = 1024 + target.size() + text.size();
  return CPageAnswer::Html(FormatPage<kDownloadTemplate>(margin, target.c_str(), text.c_str()));
}

}  // namespace velto

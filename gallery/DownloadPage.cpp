// The small page in the file viewer with the link that downloads the file.

#include <string>

#include "gallery/GalleryPages.h"
#include "gallery/HtmlEscape.h"
#include "gallery/TemplateText.h"

namespace velto {

void CGalleryPages::DownloadPage(const std::string& path, const std::string& /*query*/, bool keepAlive,
                                 std::string& response) {
  std::size_t last = path.rfind('/');
  std::string linkText = last != std::string::npos && last != 0 ? path.substr(last + 1) : path;
  const std::string target = EscapeHtml(EncodeUrlPath(path));
  const std::string text = EscapeHtml(linkText);
  std::size_t margin = 1024 + target.size() + text.size();
  SendPage(keepAlive, FormatTemplateNumber(148, margin, target.c_str(), text.c_str()), response);
}

}  // namespace velto

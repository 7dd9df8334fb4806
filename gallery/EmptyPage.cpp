/*
 * Sends template 135 just as it is loaded, whatever the path and query say.
 */
#include "gallery/GalleryPages.h"
#include "gallery/Templates.h"

namespace velto {

void CGalleryPages::EmptyPage(const std::string& /*path*/, const std::string& /*query*/, bool keepAlive,
                              std::string& response) {
  std::string page;
  LoadTemplate(135, page);
  SendPage(keepAlive, page, response);
}

}  // namespace velto

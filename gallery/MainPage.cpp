/*
 * Answers with template 140, into which the address "/folder.htm" is filled.
 */
#include "gallery/GalleryRouter.h"
#include "gallery/TemplateText.h"

namespace velto {

void CGalleryRouter::MainPage(bool keepAlive, std::string& response) {
  SendPage(keepAlive, FormatTemplateNumber(140, 2048, "/folder.htm"), response);
}

}  // namespace velto

/*
 * Fills the main page's template with the album index's address, "/folder.htm".
 */
#include "gallery/PageTemplates.h"
#include "gallery/pages/GalleryPages.h"

namespace velto {

CPageAnswer CGalleryPages::MainPage() { return CPageAnswer::Html(FormatPage<kMainTemplate>(2048, "/folder.htm")); }

}  // namespace velto

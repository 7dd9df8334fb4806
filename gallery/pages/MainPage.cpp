#include "gallery/GalleryRouter.h"
#include "gallery/PageTemplates.h"

namespace velto {

CPageAnswer CGalleryRouter::MainPage() { return CPageAnswer::Html(FormatPage<kMainTemplate>(2048, "/folder.htm")); }

}  // namespace velto

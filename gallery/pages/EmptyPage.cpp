#include "gallery/pages/GalleryPages.h"
#include "gallery/PageTemplates.h"

namespace velto {

CPageAnswer CGalleryPages::EmptyPage() { return CPageAnswer::Template(kEmptyTemplate.number); }

}  // namespace velto

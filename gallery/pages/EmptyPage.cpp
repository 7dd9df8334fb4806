/*
 * Answers with the empty template, chosen by its number.
 */
#include "gallery/PageTemplates.h"
#include "gallery/pages/GalleryPages.h"

namespace velto {

CPageAnswer CGalleryPages::EmptyPage() { return CPageAnswer::Template(kEmptyTemplate.number); }

}  // namespace velto

// Whether the image library has a saver for a MIME type.

#include <vips/vips.h>

#include "gallery/media/ImageLibrary.h"
#include "gallery/media/ScaleToJpeg.h"

namespace velto {

bool FindEncoder(const std::string& mimeType) {
  if (mimeType != "image/jpeg" || !StartImageLibrary()) return false;
  const char* saver = vips_foreign_find_save(".jpg");
  if (!saver) {
    vips_error_clear();
    return false;
  }
  return true;
}

}  // namespace velto

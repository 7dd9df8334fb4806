// Whether the image library has a saver for a MIME type.

#include "gallery/media/ScaleToJpeg.h"

#include <vips/vips.h>

#include "gallery/media/ImageLibrary.h"

namespace velto {

int FindEncoder(const std::string& mimeType) {
  if (mimeType != "image/jpeg" || !StartImageLibrary()) return 0;
  const char* saver = vips_foreign_find_save(".jpg");
  if (!saver) {
    vips_error_clear();
    return 0;
  }
  return 1;
}

}  // namespace velto

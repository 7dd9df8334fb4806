#include "gallery/media/PhotoPixelSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <utility>

#include "gallery/media/PhotoHeader.h"

namespace velto {

bool ReadPixelSize(const std::string& path, PhotoPixels& size) {
  // Opened without blocking and checked, so that a FIFO named like a photo
  // holds nobody up; by descriptor, since libvips reads "[...]" at the end
  // of a file name as its options.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  // An empty file cannot be mapped, and libvips' reading of it then stops
  // the process on an assertion.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    close(fd);
    return false;
  }
  VipsSource* source = vips_source_new_from_descriptor(fd);  // holds a copy of the descriptor
  close(fd);
  if (!source) {
    vips_error_clear();
    return false;
  }
  VipsImage* image = vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  g_object_unref(source);
  if (!image) {
    vips_error_clear();
    return false;
  }
  size.width = vips_image_get_width(image);
  size.height = vips_image_get_height(image);
  int orientation = 1;
  if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) &&
      vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) == 0 && SwapsSides(orientation))
    std::swap(size.width, size.height);
  g_object_unref(image);
  return size.width > 0 && size.height > 0;
}

}  // namespace velto

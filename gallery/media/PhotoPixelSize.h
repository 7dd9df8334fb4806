#pragma once
// A photo's size in pixels as a browser shows it (turned by its EXIF
// orientation), from its header alone: nothing is decoded.

#include <string>

namespace velto {

struct PhotoPixels {
  int width = 0;
  int height = 0;
};

// False for a file libvips cannot read the header of, and for anything
// but a regular file.
bool ReadPixelSize(const std::string& path, PhotoPixels& size);

}  // namespace velto

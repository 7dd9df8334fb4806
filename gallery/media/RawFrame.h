#pragma once
// What the raw helper (velto-raw) answers on its stdout: one head line of
// text, "<kind> <a> <b> <length>\n", then length bytes.
//
//   jpeg <orientation> 0 <length>   the camera's preview, a JPEG file
//   rgb <width> <height> <length>   the raw data developed, 8-bit RGB rows
//   size <width> <height> 0         the developed picture's pixel size
//   needs <bytes> 0 0               no preview, and developing it takes more
//                                   than the helper was allowed
//
// Both sides build and read it here. The server reads it as it would any
// outside file: whatever a crashed or misled helper wrote is refused, not
// trusted.

#include <cstddef>
#include <string>
#include <vector>

namespace velto {

struct RawPicture {
  bool jpeg = false;                 // bytes are a JPEG file; else 8-bit RGB pixels
  std::vector<unsigned char> bytes;
  int width = 0, height = 0;         // of the pixels; the JPEG tells its own
  int orientation = 1;               // EXIF, as the camera was held
};

struct RawAnswer {
  enum class Kind { Picture, Size, Needs };
  Kind kind = Kind::Picture;
  RawPicture picture;
  int width = 0, height = 0;         // Size
  std::size_t neededBytes = 0;       // Needs
};

std::string RawFrame(const RawAnswer& answer);

// False for anything but one whole frame: an unknown kind, a length that
// is not the rest, pixels that do not make the rows, a side beyond
// maxSide, an orientation EXIF has not.
bool ParseRawFrame(const std::string& frame, int maxSide, RawAnswer& answer);

}  // namespace velto

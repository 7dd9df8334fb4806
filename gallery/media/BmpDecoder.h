#pragma once
// Windows bitmaps decoded from memory by the gallery itself: libvips reads
// BMP only through ImageMagick, whose readers of a hundred other formats
// would then be reachable too. The bitmaps that photo programs write are
// covered: 1, 4 and 8 bits with a palette, 16, 24 and 32 bits, plain or
// with bit masks, bottom-up or top-down. Run-length packed ones are not.

#include <cstddef>
#include <string_view>
#include <vector>

namespace velto {

struct BmpHeader {
  int width = 0;
  int height = 0;
  double pixelsPerMillimetre = 0;
};

// False when the bytes are no bitmap this decoder can read.
bool ReadBmpHeader(std::string_view bmp, BmpHeader& header);
// Rows of 8-bit RGB, top first: width * height * 3 bytes; false as above,
// or when the pixels are cut short.
bool DecodeBmp(std::string_view bmp, std::vector<unsigned char>& rgb);

}  // namespace velto

#pragma once
// JPEG straight through libjpeg, for pictures a few hundred pixels wide:
// a photo decoded at the smallest of the decoder's scales (1/8, 1/4, 1/2,
// 1) that still covers a size, and RGB pixels saved at the library's
// default settings, on the calling thread and with no image library
// pipeline built around them.
//
//   DecodeJpegRows(bytes, width, height, [&](int w, int h) { ... },
//                  [&](const unsigned char* row) { ... });

#include <functional>
#include <string>
#include <vector>

#include "gallery/media/RgbPixels.h"

namespace velto {

enum class JpegDecode {
  Decoded,
  NotRgb,       // CMYK, YCCK or an unusual layout: for a decoder that manages colour
  Undecodable,  // damaged, or cut short
};

// The photo decoded to 8-bit RGB at least width x height (the stored
// sides), a grey one as RGB: start is told the decoded sides, then take
// is handed each row as it comes, top to bottom.
JpegDecode DecodeJpegRows(const std::vector<unsigned char>& bytes, int width, int height,
                          const std::function<void(int width, int height)>& start,
                          const std::function<void(const unsigned char* row)>& take);

// The pixels as a JPEG of the library's defaults (quality 75, 4:2:0, no
// optimised tables), its resolution across and down in pixels a
// millimetre in a JFIF header; false when the library fails.
bool EncodeJpeg(const RgbPixels& pixels, double acrossPerMillimetre, double downPerMillimetre, std::string& jpeg);

}  // namespace velto

#pragma once
// The picture a camera's raw file offers for its thumbnail, decoded by
// LibRaw from the file's bytes in memory: the preview the camera embedded
// where there is one, else the raw data developed at half size, which only
// a raw file of sensible pixel size gets, within the decode budget.

#include <string>
#include <string_view>
#include <vector>

#include "gallery/DecodeBudget.h"

namespace velto {

struct RawPicture {
  bool jpeg = false;                 // bytes are a JPEG file; else 8-bit RGB pixels
  std::vector<unsigned char> bytes;
  int width = 0, height = 0;         // of the pixels; the JPEG tells its own
  int orientation = 1;               // EXIF, as the camera was held
};

// False when the bytes are no raw file LibRaw knows, or their picture
// cannot be had within the share (grown as the development needs).
bool DecodeRawPicture(const std::vector<unsigned char>& file, CBudgetShare& share, RawPicture& picture);

// The pixel size of the developed picture, as the camera was held; read
// from the file's metadata alone, and only from a regular file.
bool ReadRawPixelSize(const std::string& path, int& width, int& height);

// dng, cr2, cr3, nef, nrw, arw, orf, rw2, raf, pef, srw.
bool IsRawName(std::string_view name);

}  // namespace velto

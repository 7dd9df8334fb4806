#pragma once
// LibRaw's side of the raw helper: the picture a camera's raw file offers
// for its thumbnail, and its pixel size, from the file's bytes in memory.
// Only velto-raw links this; the server never runs LibRaw itself.

#include <cstddef>

#include "gallery/media/RawFrame.h"

namespace velto {

enum class RawDevelopResult {
  Answered,      // answer holds the picture, the size, or what a development needs
  Undecodable,   // no raw file LibRaw knows, or a sensor no camera has
};

// The preview the camera embedded where there is one, else the raw data
// developed at half size, when that takes at most allowance bytes; past
// it, answer says how many it would take.
RawDevelopResult DevelopRaw(const unsigned char* file, std::size_t size, std::size_t allowance, RawAnswer& answer);

// The pixel size of the developed picture, as the camera was held; read
// from the file's metadata alone.
RawDevelopResult MeasureRaw(const unsigned char* file, std::size_t size, RawAnswer& answer);

}  // namespace velto

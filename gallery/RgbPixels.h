#pragma once
// 8-bit RGB pictures in memory and the two steps a thumbnail takes on
// them: scaled down by the bicubic rule, and turned as its EXIF
// orientation says a browser shows it.

#include <vector>

namespace velto {

struct RgbPixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // rows of width * 3 bytes, top to bottom
};

// The picture at width x height, no larger than it is: a Catmull-Rom
// cubic widened by the shrink, so every source pixel counts, the edges
// repeated beyond the picture.
RgbPixels ReduceBicubic(const RgbPixels& in, int width, int height);

// Turned and mirrored so that it shows upright without the orientation
// (1 to 8; anything else leaves it as it is).
RgbPixels TurnUpright(RgbPixels in, int orientation);

}  // namespace velto

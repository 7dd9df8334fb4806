#pragma once
// What the thumbnail maker learns of a photo from its header alone, before
// any pixel is decoded: its size as stored and as shown, how far its decoder
// can shrink while decoding, and what the decode may cost in memory.

#include <vips/vips.h>

#include <cstddef>

namespace velto {

struct PhotoHeader {
  int width = 0;
  int height = 0;
  int bands = 0;
  std::size_t sampleBytes = 1;
  int orientation = 1;  // EXIF, 1 as stored
  bool jpeg = false;
  bool webp = false;
  bool copied = false;  // decoded whole by the gallery before the library takes a copy
  bool progressive = false;
  int chromaDivisor = 1;  // pixels per chroma sample of a JPEG
  double xres = 0, yres = 0;
};

PhotoHeader ReadHeader(VipsImage* image);

// Mirrored or turned a quarter: the photo is shown with its sides swapped.
bool SwapsSides(int orientation);

// The factor the decoder shrinks by to give at least width x height, leaving
// about twice that for the final resampling; 1 for decoders that cannot.
int ShrinkOnLoad(const PhotoHeader& header, int width, int height);

// Bytes that decoding the photo at that shrink may hold at its peak.
std::size_t DecodeCost(const PhotoHeader& header, int shrink);

// The most bytes a file of the photo's pixel size can sensibly take: a few
// times its pixels uncompressed, plus room for metadata and previews. A file
// far larger (zeros behind a valid header, a sparse file) is refused before
// any decoder reads on through it.
std::size_t PlausibleFileBytes(const PhotoHeader& header);

}  // namespace velto

#include "gallery/media/PhotoHeader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace velto {

PhotoHeader ReadHeader(VipsImage* image) {
  PhotoHeader header;
  header.width = vips_image_get_width(image);
  header.height = vips_image_get_height(image);
  header.bands = vips_image_get_bands(image);
  header.sampleBytes = vips_format_sizeof(vips_image_get_format(image));
  header.orientation = vips_image_get_orientation(image);
  header.xres = vips_image_get_xres(image);
  header.yres = vips_image_get_yres(image);
  const char* loader = nullptr;
  if (vips_image_get_typeof(image, VIPS_META_LOADER) && vips_image_get_string(image, VIPS_META_LOADER, &loader) == 0) {
    // From a file or from memory alike.
    const std::string_view name(loader);
    header.jpeg = name.starts_with("jpegload");
    header.webp = name.starts_with("webpload");
  }
  int interlaced = 0;
  if (vips_image_get_typeof(image, "interlaced") && vips_image_get_int(image, "interlaced", &interlaced) == 0) {
    header.progressive = interlaced != 0;
  }
  const char* subsample = nullptr;
  if (vips_image_get_typeof(image, "jpeg-chroma-subsample") &&
      vips_image_get_string(image, "jpeg-chroma-subsample", &subsample) == 0) {
    if (std::strcmp(subsample, "4:2:0") == 0) header.chromaDivisor = 4;
    if (std::strcmp(subsample, "4:2:2") == 0) header.chromaDivisor = 2;
  }
  return header;
}

bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Decoders that can scale while they decode take the largest factor that
// still leaves twice the thumbnail for the final bicubic step.
int ShrinkOnLoad(const PhotoHeader& header, int width, int height) {
  if (!header.jpeg && !header.webp) return 1;
  double factor = std::min(static_cast<double>(header.width) / width, static_cast<double>(header.height) / height);
  if (factor >= 16) return 8;
  if (factor >= 8) return 4;
  if (factor >= 4) return 2;
  return 1;
}

// The decoded picture counted whole (formats such as HEIF do decode it
// whole), plus what a decoder keeps at full size whatever the shrink: the
// coefficients of a progressive JPEG, the alpha plane of a WebP; plus a
// megabyte for the decoder's own state.
std::size_t DecodeCost(const PhotoHeader& header, int shrink) {
  const std::size_t w = static_cast<std::size_t>(header.width), h = static_cast<std::size_t>(header.height);
  const std::size_t bands = static_cast<std::size_t>(header.bands);
  const std::size_t shrunk = ((w + shrink - 1) / shrink) * ((h + shrink - 1) / shrink);
  std::size_t cost = shrunk * bands * header.sampleBytes + (std::size_t{1} << 20);
  if (header.jpeg && header.progressive) {
    // Two bytes a coefficient: one coefficient a pixel for the first
    // component, one per chromaDivisor pixels for the other two.
    const std::size_t full = w * h * 2;
    cost += bands == 3 ? full + 2 * (full / header.chromaDivisor) : full * bands;
  } else if (header.jpeg) {
    cost += w * bands * 16 * 2;  // a row of blocks at full size
  } else if (header.webp) {
    cost += w * h;  // the alpha plane, or a lossless photo's rows, at full size
  } else if (header.copied) {
    cost += w * h * bands;  // both copies at once, for a moment
  }
  return cost;
}

std::size_t PlausibleFileBytes(const PhotoHeader& header) {
  const std::size_t raw = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) *
                          static_cast<std::size_t>(header.bands > 0 ? header.bands : 1) * header.sampleBytes;
  return 4 * raw + (std::size_t{32} << 20);
}

}  // namespace velto

// The scaling step: a picture brought to 8-bit sRGB and reduced to the
// size rule's sides, evaluated into memory.

#include "gallery/media/ScaleSteps.h"

#include <algorithm>
#include <cstring>

namespace velto::scaling {

namespace {

// Above this many pixels the scaled picture is box-averaged before the
// bicubic step, which keeps each strip's rows in memory: 4 MP, more than
// any JPEG or WebP decoded at an eighth up to 256 MP.
constexpr double kBoxAbovePixels = 4e6;

// The pixels of the small scaled picture computed on the calling thread, a
// few rows at a time so that every step upstream holds only a strip of the
// photo, into a new image in memory that carries none of the photo's
// metadata. The listing already runs one photo a core; handing the strips
// to library workers would only add wake-ups.
VipsImage* EvaluateHere(VipsImage* in) {
  constexpr int kStripRows = 8;
  VipsRegion* region = vips_region_new(in);
  if (!region) return nullptr;
  const int width = vips_image_get_width(in), height = vips_image_get_height(in);
  const std::size_t lineBytes = VIPS_IMAGE_SIZEOF_LINE(in);
  std::vector<unsigned char> pixels(lineBytes * static_cast<std::size_t>(height));
  bool computed = true;
  for (int top = 0; computed && top < height; top += kStripRows) {
    VipsRect strip{0, top, width, std::min(kStripRows, height - top)};
    computed = vips_region_prepare(region, &strip) == 0;
    for (int y = top; computed && y < top + strip.height; ++y) {
      std::memcpy(pixels.data() + lineBytes * static_cast<std::size_t>(y), VIPS_REGION_ADDR(region, 0, y), lineBytes);
    }
  }
  g_object_unref(region);
  if (!computed) return nullptr;
  return vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, vips_image_get_bands(in),
                                         vips_image_get_format(in));
}

}  // namespace

VipsImage* DecodeScaled(CImages& images, VipsImage* in, int width, int height, bool libraryThreads) {
  VipsImage* out = nullptr;
  // Most photos are sRGB already; every operation built takes the library's
  // global lock, which the listing's threads contend for.
  if (vips_image_get_interpretation(in) != VIPS_INTERPRETATION_sRGB) {
    if (vips_colourspace(in, &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return nullptr;
    in = images.Keep(out);
  }
  if (vips_image_get_format(in) != VIPS_FORMAT_UCHAR) {
    if (vips_cast_uchar(in, &out, nullptr) != 0) return nullptr;
    in = images.Keep(out);
  }
  if (vips_image_hasalpha(in)) {
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    int failed = vips_flatten(in, &out, "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed) return nullptr;
    in = images.Keep(out);
  }
  if (vips_image_get_bands(in) > 3) {
    if (vips_extract_band(in, &out, 0, "n", 3, nullptr) != 0) return nullptr;
    in = images.Keep(out);
  }
  // A large picture is box-averaged down to about twice the thumbnail
  // first, as shrinking on load does for JPEG and WebP: the bicubic step's
  // window grows with its factor, and over a whole photo it would hold
  // hundreds of rows at once.
  const int box = static_cast<int>(std::min(static_cast<double>(vips_image_get_width(in)) / width,
                                            static_cast<double>(vips_image_get_height(in)) / height) / 2);
  const double pixels = static_cast<double>(vips_image_get_width(in)) * vips_image_get_height(in);
  if (box >= 2 && pixels > kBoxAbovePixels) {
    if (vips_shrink(in, &out, box, box, nullptr) != 0) return nullptr;
    in = images.Keep(out);
  }
  double hshrink = static_cast<double>(vips_image_get_width(in)) / width;
  double vshrink = static_cast<double>(vips_image_get_height(in)) / height;
  images.ScalingReads(in);
  {
    std::lock_guard<std::mutex> lock(VectorCodeLock());
    if (vips_reduce(in, &out, hshrink, vshrink, "kernel", VIPS_KERNEL_CUBIC, nullptr) != 0) return nullptr;
  }
  in = images.Keep(out);
  if (vips_image_get_format(in) != VIPS_FORMAT_UCHAR) {
    if (vips_cast_uchar(in, &out, nullptr) != 0) return nullptr;
    in = images.Keep(out);
  }
  // Rounding in the reduction may miss the rule's size by a pixel.
  if (vips_image_get_width(in) != width || vips_image_get_height(in) != height) {
    if (vips_embed(in, &out, 0, 0, width, height, "extend", VIPS_EXTEND_COPY, nullptr) != 0) return nullptr;
    in = images.Keep(out);
  }
  if (libraryThreads) {
    // A copy in memory without the photo's metadata, as EvaluateHere makes.
    VipsImage* computed = images.Keep(vips_image_copy_memory(in));
    if (!computed) return nullptr;
    return images.Keep(vips_image_new_from_memory_copy(
        vips_image_get_data(computed), VIPS_IMAGE_SIZEOF_IMAGE(computed), vips_image_get_width(computed),
        vips_image_get_height(computed), vips_image_get_bands(computed), vips_image_get_format(computed)));
  }
  return images.Keep(EvaluateHere(in));
}

int ShrinkToBox(const PhotoHeader& header, int width, int height) {
  if (!header.jpeg && !header.webp) return 1;
  double factor = std::min(static_cast<double>(header.width) / width, static_cast<double>(header.height) / height);
  for (int shrink : {8, 4, 2}) {
    if (factor >= shrink) return shrink;
  }
  return 1;
}

ThumbnailSize ShownSize(const PhotoHeader& header, int box) {
  return SwapsSides(header.orientation) ? FitThumbnail(header.height, header.width, box, box)
                                        : FitThumbnail(header.width, header.height, box, box);
}

}  // namespace velto::scaling

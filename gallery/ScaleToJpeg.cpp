#include "gallery/ScaleToJpeg.h"

#include <malloc.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "gallery/DecodeBudget.h"
#include "gallery/ThumbnailSize.h"

namespace velto {

namespace {

// Operations are not cached, so a decoded photo is freed as soon as its
// thumbnail is made, and each pipeline runs on one worker: listings make
// several thumbnails in parallel themselves.
bool StartImageLibrary() {
  static bool started = [] {
    if (VIPS_INIT("velto") != 0) return false;
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    return true;
  }();
  return started;
}

// Decodes above this much memory give the freed pages back to the system
// at once; smaller ones leave it to the allocator, which is quicker.
constexpr std::size_t kTrimAfterDecode = std::size_t{32} << 20;

// Every image of one pipeline, unreferenced together.
class CImages {
 public:
  ~CImages() { Clear(); }
  void Clear() {
    for (VipsImage* image : m_images) g_object_unref(image);
    m_images.clear();
  }
  // Takes ownership; null (a failed step) passes through.
  VipsImage* Keep(VipsImage* image) {
    if (image) m_images.push_back(image);
    return image;
  }

 private:
  std::vector<VipsImage*> m_images;
};

struct PhotoHeader {
  int width = 0;
  int height = 0;
  int bands = 0;
  std::size_t sampleBytes = 1;
  int orientation = 1;
  bool jpeg = false;
  bool webp = false;
  bool progressive = false;
  int chromaDivisor = 1;  // pixels per chroma sample
  double xres = 0, yres = 0;
};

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
    header.jpeg = std::strcmp(loader, "jpegload") == 0;
    header.webp = std::strcmp(loader, "webpload") == 0;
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

// Mirrored or turned a quarter: the photo is shown with its sides swapped.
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

// What decoding the photo at that shrink may hold in memory at its peak:
// the decoded picture counted whole, plus the coefficients a progressive
// JPEG keeps for the full-size photo whatever the shrink.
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
  }
  return cost;
}

VipsImage* OpenShrunk(const std::string& path, const PhotoHeader& header, int shrink, VipsImage* headerImage) {
  VipsImage* image = nullptr;
  if (shrink > 1 && header.jpeg) {
    if (vips_jpegload(path.c_str(), &image, "shrink", shrink, "access", VIPS_ACCESS_SEQUENTIAL, nullptr) != 0)
      return nullptr;
    return image;
  }
  if (shrink > 1 && header.webp) {
    if (vips_webpload(path.c_str(), &image, "scale", 1.0 / shrink, "access", VIPS_ACCESS_SEQUENTIAL, nullptr) != 0)
      return nullptr;
    return image;
  }
  g_object_ref(headerImage);
  return headerImage;
}

// The pixels of a small image computed on the calling thread, into a new
// image in memory without metadata. The listing already runs one photo a
// core; handing each strip to a library worker would only add wake-ups.
VipsImage* EvaluateHere(VipsImage* in) {
  VipsRegion* region = vips_region_new(in);
  if (!region) return nullptr;
  VipsRect whole{0, 0, vips_image_get_width(in), vips_image_get_height(in)};
  VipsImage* out = nullptr;
  if (vips_region_prepare(region, &whole) == 0) {
    const std::size_t lineBytes = VIPS_IMAGE_SIZEOF_LINE(in);
    std::vector<unsigned char> pixels(lineBytes * static_cast<std::size_t>(whole.height));
    for (int y = 0; y < whole.height; ++y) {
      std::memcpy(pixels.data() + lineBytes * static_cast<std::size_t>(y), VIPS_REGION_ADDR(region, 0, y), lineBytes);
    }
    out = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), whole.width, whole.height,
                                          vips_image_get_bands(in), vips_image_get_format(in));
  }
  g_object_unref(region);
  return out;
}

// 8-bit sRGB, transparency on white, scaled to exactly width x height (the
// photo's own sides, before any turn), evaluated into memory.
VipsImage* DecodeScaled(CImages& images, VipsImage* in, int width, int height) {
  VipsImage* out = nullptr;
  if (vips_colourspace(in, &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return nullptr;
  in = images.Keep(out);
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
  double hshrink = static_cast<double>(vips_image_get_width(in)) / width;
  double vshrink = static_cast<double>(vips_image_get_height(in)) / height;
  if (vips_reduce(in, &out, hshrink, vshrink, "kernel", VIPS_KERNEL_CUBIC, nullptr) != 0) return nullptr;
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
  return images.Keep(EvaluateHere(in));
}

// A unique name beside the target that the listing never asks for.
bool ReserveTemporaryName(const std::string& targetPath, std::string& temporary) {
  std::string pattern = targetPath + ".XXXXXX.part";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemps(name.data(), 5);
  if (fd < 0) return false;
  ::close(fd);
  temporary.assign(name.data());
  return true;
}

// Without the photo's metadata, the thumbnail stays small and carries no
// orientation that a browser would apply a second time. The resolution,
// which lives in the image header, stays: the saver's strip option would
// drop it too.
void DropMetadata(VipsImage* image) {
  gchar** fields = vips_image_get_fields(image);
  for (gchar** field = fields; *field; ++field) {
    std::string_view name = *field;
    if (name == VIPS_META_EXIF_NAME || name == VIPS_META_XMP_NAME || name == VIPS_META_IPTC_NAME ||
        name == VIPS_META_ICC_NAME || name == VIPS_META_PHOTOSHOP_NAME || name.starts_with("exif-")) {
      vips_image_remove(image, *field);
    }
  }
  g_strfreev(fields);
}

void SaveInPlace(VipsImage* image, const std::string& targetPath) {
  std::string temporary;
  if (!ReserveTemporaryName(targetPath, temporary)) return;
  bool saved = vips_jpegsave(image, temporary.c_str(), nullptr) == 0;
  if (!saved || std::rename(temporary.c_str(), targetPath.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace

int FindEncoder(const std::string& mimeType, std::string& encoder) {
  if (mimeType != "image/jpeg" || !StartImageLibrary()) return 0;
  const char* saver = vips_foreign_find_save(".jpg");
  if (!saver) {
    vips_error_clear();
    return 0;
  }
  encoder = saver;
  return 1;
}

int ScaleToJpeg(const std::string& sourcePath, const std::string& targetPath, int boxWidth, int boxHeight) {
  if (!StartImageLibrary()) return 2;
  // Only the header is read here; pixels come when the pipeline runs. The
  // pipeline owns it, so whatever the decoder holds goes with the pipeline.
  CImages pipeline;
  VipsImage* headerImage = pipeline.Keep(
      vips_image_new_from_file(sourcePath.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (!headerImage) {
    vips_error_clear();
    return 2;
  }
  const PhotoHeader header = ReadHeader(headerImage);
  if (header.width <= 0 || header.height <= 0) return 2;

  // The rule applies to the photo as a browser shows it, turned by its
  // EXIF orientation.
  const bool swap = SwapsSides(header.orientation);
  ThumbnailSize size = swap ? FitThumbnail(header.height, header.width, boxWidth, boxHeight)
                            : FitThumbnail(header.width, header.height, boxWidth, boxHeight);
  if (size.result != 0) return size.result;
  const int width = swap ? size.height : size.width;
  const int height = swap ? size.width : size.height;

  const int shrink = ShrinkOnLoad(header, width, height);
  CImages images;
  VipsImage* scaled = nullptr;
  {
    const std::size_t cost = DecodeCost(header, shrink);
    CBudgetShare share(ThumbnailDecodeBudget(), cost);
    if (!share.Held()) return 2;
    VipsImage* in = pipeline.Keep(OpenShrunk(sourcePath, header, shrink, headerImage));
    if (in) scaled = DecodeScaled(pipeline, in, width, height);
    if (scaled) images.Keep(static_cast<VipsImage*>(g_object_ref(scaled)));
    pipeline.Clear();
    // The allocator keeps what a big decode freed in its thread's arena;
    // handed back before the share is, the budget holds for resident memory.
    if (cost >= kTrimAfterDecode) malloc_trim(0);
  }
  if (!scaled) {
    vips_error_clear();
    return 2;
  }

  VipsImage* out = nullptr;
  if (header.orientation != 1) {
    vips_image_set_int(scaled, VIPS_META_ORIENTATION, header.orientation);
    if (vips_autorot(scaled, &out, nullptr) != 0) {
      vips_error_clear();
      return 2;
    }
    scaled = images.Keep(out);
  }
  if (vips_copy(scaled, &out, "xres", header.xres, "yres", header.yres, "interpretation",
                VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
    vips_error_clear();
    return 2;
  }
  scaled = images.Keep(out);
  DropMetadata(scaled);

  std::string encoder;
  if (!FindEncoder("image/jpeg", encoder)) return 2;
  SaveInPlace(scaled, targetPath);
  vips_error_clear();
  return 0;
}

}  // namespace velto

// Loading a photo for the scaling routes: its header first, from memory,
// then its pixels, shrunk on load where the format allows.

#include "gallery/media/ScaleSteps.h"

#include <string_view>

#include "gallery/media/BmpDecoder.h"

namespace velto::scaling {

namespace {

// Opens a photo held in memory in two steps. ReadPhotoHeader picks the loader by format and checks
// what the header says; OpenShrunk later gives the image whose pixels are scaled. JPEG and WebP
// are loaded anew when shrunk, bitmaps go through DecodeBmp, and the rest reuse the header image,
// which must therefore stay in the pipeline between the two calls. The loaders read the photo's
// bytes in place, so the bytes must outlive the images.
std::string_view Text(const PhotoImage& photo) {
  return std::string_view(reinterpret_cast<const char*>(photo.bytes.data()), photo.bytes.size());
}

// A bitmap's header as an image of no pixels: its pixels are decoded only
// once the budget holds them.
VipsImage* BmpHeaderImage(const PhotoImage& photo) {
  BmpHeader bmp;
  if (!ReadBmpHeader(Text(photo), bmp)) return nullptr;
  VipsImage* image = vips_image_new();
  vips_image_init_fields(image, bmp.width, bmp.height, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB,
                         bmp.pixelsPerMillimetre, bmp.pixelsPerMillimetre);
  return image;
}

VipsImage* DecodeBmpImage(const PhotoImage& photo, const PhotoHeader& header) {
  std::vector<unsigned char> rgb;
  if (!DecodeBmp(Text(photo), rgb)) return nullptr;
  // The copying call is needed because rgb is gone when this returns.
  VipsImage* image =
      vips_image_new_from_memory_copy(rgb.data(), rgb.size(), header.width, header.height, 3, VIPS_FORMAT_UCHAR);
  // Marked as sRGB, the image passes DecodeScaled without a colour conversion, and it gets back
  // the resolution read with the header.
  if (image)
    vips_image_init_fields(image, header.width, header.height, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                           VIPS_INTERPRETATION_sRGB, header.xres, header.yres);
  return image;
}

// Every load reads from memory and fails on a truncated photo: a file cut
// short by a rewrite gets its icon, not a thumbnail half grey for ever.
VipsImage* OpenHeader(const PhotoImage& photo) {
  void* data = const_cast<unsigned char*>(photo.bytes.data());
  const std::size_t size = photo.bytes.size();
  VipsImage* image = nullptr;
  int failed = -1;
  switch (photo.format) {
    case PhotoFormat::Jpeg:
      // Sequential access streams the rows instead of holding the whole picture, so whoever reads
      // the pixels must go from top to bottom, as EvaluateHere does with its strips.
      failed = vips_jpegload_buffer(data, size, &image, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                    VIPS_FAIL_ON_TRUNCATED, nullptr);
      break;
    case PhotoFormat::Png:
      failed = vips_pngload_buffer(data, size, &image, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                   VIPS_FAIL_ON_TRUNCATED, nullptr);
      break;
    case PhotoFormat::Gif:
      failed = vips_gifload_buffer(data, size, &image, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                   VIPS_FAIL_ON_TRUNCATED, nullptr);
      break;
    case PhotoFormat::Webp:
      failed = vips_webpload_buffer(data, size, &image, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                    VIPS_FAIL_ON_TRUNCATED, nullptr);
      break;
    case PhotoFormat::Tiff:
      // Page 0 with n at 1 is the first page alone; several would come joined into one tall image.
      failed = vips_tiffload_buffer(data, size, &image, "access", VIPS_ACCESS_SEQUENTIAL, "page", 0, "n", 1, "fail_on",
                                    VIPS_FAIL_ON_TRUNCATED, nullptr);
      break;
    case PhotoFormat::Heif:
      failed = vips_heifload_buffer(data, size, &image, "access", VIPS_ACCESS_SEQUENTIAL, "page", 0, "n", 1, "fail_on",
                                    VIPS_FAIL_ON_TRUNCATED, nullptr);
      break;
    case PhotoFormat::Jxl:
      failed = vips_jxlload_buffer(data, size, &image, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                   VIPS_FAIL_ON_TRUNCATED, nullptr);
      break;
    case PhotoFormat::Bmp:
      return BmpHeaderImage(photo);
    case PhotoFormat::Raw:  // developed by LibRaw before it comes here
    case PhotoFormat::Unknown:
      break;
  }
  // Raw and Unknown leave failed at -1 and so end as null, like a load that failed.
  return failed ? nullptr : image;
}

}  // namespace

VipsImage* OpenShrunk(const PhotoImage& photo, const PhotoHeader& header, int shrink, VipsImage* headerImage) {
  // A bitmap's header image has no pixels to hand on, so the decode happens here, at full size
  // whatever shrink says.
  if (photo.format == PhotoFormat::Bmp) return DecodeBmpImage(photo, header);
  void* data = const_cast<unsigned char*>(photo.bytes.data());
  VipsImage* image = nullptr;
  if (shrink > 1 && header.jpeg) {
    if (vips_jpegload_buffer(data, photo.bytes.size(), &image, "shrink", shrink, "access", VIPS_ACCESS_SEQUENTIAL,
                             "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr) != 0)
      return nullptr;
    return image;
  }
  if (shrink > 1 && header.webp) {
    // WebP takes a factor where JPEG takes a divisor: shrink 4 becomes scale 0.25, and 4000 pixels
    // load as 1000.
    if (vips_webpload_buffer(data, photo.bytes.size(), &image, "scale", 1.0 / shrink, "access", VIPS_ACCESS_SEQUENTIAL,
                             "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr) != 0)
      return nullptr;
    return image;
  }
  // The caller keeps the result as an image of its own, so the header image needs a second
  // reference; without it the pipeline would release the same one twice.
  g_object_ref(headerImage);
  return headerImage;
}

std::optional<PhotoHeader> ReadPhotoHeader(const PhotoImage& photo, CImages& pipeline, VipsImage*& headerImage) {
  // Kept before the checks below, so that a photo they turn away is still released with the
  // pipeline.
  headerImage = pipeline.Keep(OpenHeader(photo));
  if (!headerImage) {
    vips_error_clear();
    return std::nullopt;
  }
  PhotoHeader header = ReadHeader(headerImage);
  header.copied = photo.format == PhotoFormat::Bmp;
  // The orientation given with the photo counts only where the library reports 1: a header that
  // says 6 stays 6.
  if (header.orientation == 1) header.orientation = photo.orientation;
  // Later steps divide by these sides, as FromExifThumbnail does for the photo's shape.
  if (header.width <= 0 || header.height <= 0) return std::nullopt;
  if (photo.bytes.size() > PlausibleFileBytes(header)) return std::nullopt;
  return header;
}

}  // namespace velto::scaling

#include "gallery/media/ScaleToJpeg.h"

#include <malloc.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "gallery/media/BmpDecoder.h"
#include "gallery/thumbnails/CacheTemporary.h"
#include "gallery/media/DecodeBudget.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/media/JpegPixels.h"
#include "gallery/media/LibraryHelper.h"
#include "gallery/media/PhotoHeader.h"
#include "gallery/media/ThumbnailSize.h"

namespace velto {

namespace {

// Decodes above this much memory give the freed pages back to the system
// at once; smaller ones leave it to the allocator, which is quicker.
constexpr std::size_t kTrimAfterDecode = std::size_t{32} << 20;

// Above this many pixels the scaled picture is box-averaged before the
// bicubic step, which keeps each strip's rows in memory: 4 MP, more than
// any JPEG or WebP decoded at an eighth up to 256 MP.
constexpr double kBoxAbovePixels = 4e6;

// Every image of one pipeline, unreferenced together. The last reference
// to a scaling step frees its vector programs, under the lock; what the
// step reads from is let go of after it, so that the decoder's buffers are
// freed while other threads build their steps.
class CImages {
 public:
  ~CImages() { Clear(); }
  void Clear() {
    if (m_images.empty()) return;
    VipsImage* read = m_pScalingReads ? static_cast<VipsImage*>(g_object_ref(m_pScalingReads)) : nullptr;
    m_pScalingReads = nullptr;
    {
      std::lock_guard<std::mutex> lock(VectorCodeLock());
      for (VipsImage* image : m_images) g_object_unref(image);
    }
    m_images.clear();
    if (read) g_object_unref(read);
  }
  // The input of the scaling step, one of this pipeline's images.
  void ScalingReads(VipsImage* image) { m_pScalingReads = image; }
  // Takes ownership; null (a failed step) passes through.
  VipsImage* Keep(VipsImage* image) {
    if (image) m_images.push_back(image);
    return image;
  }

 private:
  std::vector<VipsImage*> m_images;
  VipsImage* m_pScalingReads = nullptr;
};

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
  VipsImage* image =
      vips_image_new_from_memory_copy(rgb.data(), rgb.size(), header.width, header.height, 3, VIPS_FORMAT_UCHAR);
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
  return failed ? nullptr : image;
}

VipsImage* OpenShrunk(const PhotoImage& photo, const PhotoHeader& header, int shrink, VipsImage* headerImage) {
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
    if (vips_webpload_buffer(data, photo.bytes.size(), &image, "scale", 1.0 / shrink, "access", VIPS_ACCESS_SEQUENTIAL,
                             "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr) != 0)
      return nullptr;
    return image;
  }
  g_object_ref(headerImage);
  return headerImage;
}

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

// 8-bit sRGB, transparency on white, scaled to exactly width x height (the
// photo's own sides, before any turn), evaluated into memory.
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

// The largest shrink on load that still leaves at least the box's size.
int ShrinkToBox(const PhotoHeader& header, int width, int height) {
  if (!header.jpeg && !header.webp) return 1;
  double factor = std::min(static_cast<double>(header.width) / width, static_cast<double>(header.height) / height);
  for (int shrink : {8, 4, 2}) {
    if (factor >= shrink) return shrink;
  }
  return 1;
}

void SaveInPlace(VipsImage* image, const std::string& targetPath) {
  std::string temporary;
  if (!ReserveCacheTemporary(targetPath, temporary)) return;
  bool saved = false;
  // The save runs on threads the library starts and keeps for later
  // callers: a thread at idle priority hands it to its helper.
  RunLibraryCall([&] { saved = vips_jpegsave(image, temporary.c_str(), nullptr) == 0; });
  if (!saved || !MoveCacheTemporaryIntoPlace(temporary, targetPath)) ::unlink(temporary.c_str());
}

// HEIF holds AVIF photos too, which browsers show, beside HEIC ones, which
// they do not; the file's brand tells them apart.
bool BrowsersShow(const PhotoImage& photo) {
  if (photo.format == PhotoFormat::Tiff || photo.format == PhotoFormat::Jxl) return false;
  if (photo.format != PhotoFormat::Heif) return true;
  const std::string_view brand(reinterpret_cast<const char*>(photo.bytes.data()), std::min<std::size_t>(photo.bytes.size(), 12));
  return brand.size() == 12 && (brand.substr(8) == "avif" || brand.substr(8) == "avis");
}

// A tile of a plain JPEG is made through libjpeg alone, with no pipeline
// built and no library thread woken for the save: most of a page's tiles
// cost hardly more than their decode. CMYK and the like take the
// library's way, which converts their colours; so does a screen's size,
// which is worth the library's threads.
bool TakesJpegWay(const PhotoHeader& header, const ScaleOptions& options) {
  return header.jpeg && (header.bands == 1 || header.bands == 3) && options.shrinkToBox && !options.libraryThreads;
}

// A picture to make of the decode, by its stored sides.
struct JpegTarget {
  int width = 0;
  int height = 0;
  const std::string* path = nullptr;
};

// All from one decode that covers the largest, its rows reduced for each
// as they come. Nothing when the photo is not plain RGB or grey after all.
std::optional<ScaleResult> ScaleJpegTiles(const PhotoImage& photo, const PhotoHeader& header,
                                          const std::vector<JpegTarget>& targets) {
  int width = 0, height = 0;
  for (const JpegTarget& target : targets) {
    width = std::max(width, target.width);
    height = std::max(height, target.height);
  }
  std::vector<CRowReducer> reducers;
  const JpegDecode decoded = DecodeJpegRows(
      photo.bytes, width, height,
      [&](int decodedWidth, int decodedHeight) {
        for (const JpegTarget& target : targets)
          reducers.emplace_back(decodedWidth, decodedHeight, target.width, target.height);
      },
      [&](const unsigned char* row) {
        for (CRowReducer& reducer : reducers) reducer.Push(row);
      });
  switch (decoded) {
    case JpegDecode::Decoded:
      break;
    case JpegDecode::NotRgb:
      return std::nullopt;
    case JpegDecode::Undecodable:
      return ScaleResult::Undecodable;
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const RgbPixels tile = TurnUpright(reducers[i].Finish(), header.orientation);
    std::string jpeg;
    if (EncodeJpeg(tile, header.xres, jpeg)) WriteCacheFile(*targets[i].path, jpeg);
  }
  return ScaleResult::Saved;
}

// The photo's header as the library reads it, or nothing for a photo
// that gives no thumbnail.
std::optional<PhotoHeader> ReadPhotoHeader(const PhotoImage& photo, CImages& pipeline, VipsImage*& headerImage) {
  headerImage = pipeline.Keep(OpenHeader(photo));
  if (!headerImage) {
    vips_error_clear();
    return std::nullopt;
  }
  PhotoHeader header = ReadHeader(headerImage);
  header.copied = photo.format == PhotoFormat::Bmp;
  if (header.orientation == 1) header.orientation = photo.orientation;
  if (header.width <= 0 || header.height <= 0) return std::nullopt;
  if (photo.bytes.size() > PlausibleFileBytes(header)) return std::nullopt;
  return header;
}

// The rule applies to the photo as a browser shows it, turned by its EXIF
// orientation.
ThumbnailSize ShownSize(const PhotoHeader& header, int box) {
  return SwapsSides(header.orientation) ? FitThumbnail(header.height, header.width, box, box)
                                        : FitThumbnail(header.width, header.height, box, box);
}

}  // namespace

ScaleResult ScalePixelsToJpeg(const std::vector<unsigned char>& rgb, int width, int height,
                              const std::string& targetPath, int box) {
  if (!StartImageLibrary()) return ScaleResult::Refused;
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3)
    return ScaleResult::Undecodable;
  const ThumbnailSize size = FitThumbnail(width, height, box, box);
  if (size.result == SizeRule::TooThin) return ScaleResult::Undecodable;
  CImages images;
  VipsImage* in = images.Keep(vips_image_new_from_memory(rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR));
  if (!in) {
    vips_error_clear();
    return ScaleResult::Undecodable;
  }
  vips_image_init_fields(in, width, height, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB, 1.0,
                         1.0);
  VipsImage* out = in;
  if (size.result == SizeRule::Scale) out = DecodeScaled(images, in, size.width, size.height, false);
  std::string encoder;
  if (!out || !FindEncoder("image/jpeg", encoder)) {
    vips_error_clear();
    return out ? ScaleResult::Refused : ScaleResult::Undecodable;
  }
  SaveInPlace(out, targetPath);
  vips_error_clear();
  return ScaleResult::Saved;
}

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

ScaleResult ScaleToJpeg(const PhotoImage& photo, CBudgetShare& share, const std::string& targetPath, int box,
                        std::size_t& needed) {
  return ScaleToJpeg(photo, share, targetPath, box, needed, ScaleOptions{});
}

ScaleResult ScaleToJpeg(const PhotoImage& photo, CBudgetShare& share, const std::string& targetPath, int box,
                        std::size_t& needed, const ScaleOptions& options) {
  if (!StartImageLibrary()) return ScaleResult::Refused;
  // Only the header is read here; pixels come when the pipeline runs. The
  // pipeline owns it, so whatever the decoder holds goes with the pipeline.
  CImages pipeline;
  VipsImage* headerImage = nullptr;
  const std::optional<PhotoHeader> read = ReadPhotoHeader(photo, pipeline, headerImage);
  if (!read) return ScaleResult::Undecodable;
  const PhotoHeader& header = *read;

  const bool swap = SwapsSides(header.orientation);
  ThumbnailSize size = ShownSize(header, box);
  // A small photo stands for its own thumbnail only where a browser can
  // show it; one it cannot is copied into a JPEG at its own size.
  if (size.result == SizeRule::FitsAsItIs) {
    if (BrowsersShow(photo)) return ScaleResult::FitsAsItIs;
    size = {SizeRule::Scale, swap ? header.height : header.width, swap ? header.width : header.height};
  }
  if (size.result == SizeRule::TooThin) return ScaleResult::Undecodable;
  const int width = swap ? size.height : size.width;
  const int height = swap ? size.width : size.height;

  const int shrink = options.shrinkToBox ? ShrinkToBox(header, width, height) : ShrinkOnLoad(header, width, height);
  const std::size_t cost = DecodeCost(header, shrink);
  needed = photo.bytes.size() + kHeaderAllowance + cost;
  if (!share.TryGrowTo(needed)) {
    return needed > ThumbnailDecodeBudget().Limit() ? ScaleResult::Refused : ScaleResult::NeedsMore;
  }
  if (TakesJpegWay(header, options)) {
    const std::optional<ScaleResult> result = ScaleJpegTiles(photo, header, {{width, height, &targetPath}});
    if (cost >= kTrimAfterDecode) malloc_trim(0);
    if (result) return *result;
  }
  CImages images;
  VipsImage* scaled = nullptr;
  {
    VipsImage* in = pipeline.Keep(OpenShrunk(photo, header, shrink, headerImage));
    if (in) scaled = DecodeScaled(pipeline, in, width, height, options.libraryThreads);
    if (scaled) images.Keep(static_cast<VipsImage*>(g_object_ref(scaled)));
    pipeline.Clear();
    // The allocator keeps what a big decode freed in its thread's arena;
    // handed back before the share is, the budget holds for resident memory.
    if (cost >= kTrimAfterDecode) malloc_trim(0);
  }
  if (!scaled) {
    vips_error_clear();
    return ScaleResult::Undecodable;
  }

  // The new picture has no metadata beyond this: no orientation that a
  // browser would apply a second time. The saver's strip option would drop
  // the resolution too.
  vips_image_init_fields(scaled, vips_image_get_width(scaled), vips_image_get_height(scaled), 3, VIPS_FORMAT_UCHAR,
                         VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB, header.xres, header.yres);
  VipsImage* out = nullptr;
  if (header.orientation != 1) {
    vips_image_set_int(scaled, VIPS_META_ORIENTATION, header.orientation);
    if (vips_autorot(scaled, &out, nullptr) != 0) {
      vips_error_clear();
      return ScaleResult::Undecodable;
    }
    scaled = images.Keep(out);
  }

  std::string encoder;
  if (!FindEncoder("image/jpeg", encoder)) return ScaleResult::Refused;
  SaveInPlace(scaled, targetPath);
  vips_error_clear();
  return ScaleResult::Saved;
}

std::optional<ScaleResult> ScaleJpegToBoxes(const PhotoImage& photo, CBudgetShare& share,
                                            const std::vector<BoxTarget>& targets, std::size_t& needed) {
  if (photo.format != PhotoFormat::Jpeg || targets.empty() || !StartImageLibrary()) return std::nullopt;
  CImages pipeline;
  VipsImage* headerImage = nullptr;
  const std::optional<PhotoHeader> read = ReadPhotoHeader(photo, pipeline, headerImage);
  if (!read || !read->jpeg || (read->bands != 1 && read->bands != 3)) return std::nullopt;
  const PhotoHeader& header = *read;
  const bool swap = SwapsSides(header.orientation);
  std::vector<JpegTarget> sized;
  for (const BoxTarget& target : targets) {
    const ThumbnailSize size = ShownSize(header, target.box);
    if (size.result != SizeRule::Scale) return std::nullopt;
    sized.push_back({swap ? size.height : size.width, swap ? size.width : size.height, &target.path});
  }
  const JpegTarget& largest = *std::max_element(
      sized.begin(), sized.end(), [](const JpegTarget& a, const JpegTarget& b) { return a.width < b.width; });
  const std::size_t cost = DecodeCost(header, ShrinkToBox(header, largest.width, largest.height));
  needed = photo.bytes.size() + kHeaderAllowance + cost;
  if (!share.TryGrowTo(needed)) {
    return needed > ThumbnailDecodeBudget().Limit() ? ScaleResult::Refused : ScaleResult::NeedsMore;
  }
  pipeline.Clear();
  const std::optional<ScaleResult> result = ScaleJpegTiles(photo, header, sized);
  if (cost >= kTrimAfterDecode) malloc_trim(0);
  return result;
}

}  // namespace velto

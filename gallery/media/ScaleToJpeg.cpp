// The pipeline: a photo, or plain pixels, decoded, scaled into a box by
// the size rule and saved, by the libjpeg route where it serves.

#include "gallery/media/ScaleToJpeg.h"

#include <malloc.h>
#include <vips/vips.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "gallery/media/ScaleSteps.h"

namespace velto {

using namespace scaling;

namespace {

// HEIF holds AVIF photos too, which browsers show, beside HEIC ones, which
// they do not; the file's brand tells them apart.
bool BrowsersShow(const PhotoImage& photo) {
  if (photo.format == PhotoFormat::Tiff || photo.format == PhotoFormat::Jxl) return false;
  if (photo.format != PhotoFormat::Heif) return true;
  const std::string_view brand(reinterpret_cast<const char*>(photo.bytes.data()),
                               std::min<std::size_t>(photo.bytes.size(), 12));
  return brand.size() == 12 && (brand.substr(8) == "avif" || brand.substr(8) == "avis");
}

}  // namespace

ScaleResult ScalePixelsToJpeg(const std::vector<unsigned char>& rgb, int width, int height,
                              const std::string& targetPath, int box, CLibraryHelper* saves) {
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
  vips_image_init_fields(in, width, height, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB, 1.0, 1.0);
  VipsImage* out = in;
  if (size.result == SizeRule::Scale) out = DecodeScaled(images, in, size.width, size.height, false);
  if (!out || !FindEncoder("image/jpeg")) {
    vips_error_clear();
    return out ? ScaleResult::Refused : ScaleResult::Undecodable;
  }
  SaveInPlace(out, targetPath, saves);
  vips_error_clear();
  return ScaleResult::Saved;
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
  // A thumbnail keeps the margin the library's way gives it: a decode of
  // at least twice its sides.
  const int cover = options.shrinkToBox ? 1 : 2;
  if (header.progressive && TakesJpegWay(header, options)) {
    // Before the photo's own decode is costed: the camera's thumbnail spares it.
    std::vector<JpegTarget> targets{{width, height, &targetPath}};
    FromExifThumbnail(photo, header, {box}, targets, cover, share);
    if (targets.empty()) return ScaleResult::Saved;
  }

  const int shrink = options.shrinkToBox ? ShrinkToBox(header, width, height) : ShrinkOnLoad(header, width, height);
  const std::size_t cost = DecodeCost(header, shrink);
  needed = photo.bytes.size() + kHeaderAllowance + cost;
  if (!share.TryGrowTo(needed)) {
    return needed > share.Limit() ? ScaleResult::Refused : ScaleResult::NeedsMore;
  }
  if (TakesJpegWay(header, options)) {
    const std::optional<ScaleResult> result = ScaleJpegTiles(photo, header, {{width, height, &targetPath}}, cover);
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

  if (!FindEncoder("image/jpeg")) return ScaleResult::Refused;
  SaveInPlace(scaled, targetPath, options.saves);
  vips_error_clear();
  return ScaleResult::Saved;
}

}  // namespace velto

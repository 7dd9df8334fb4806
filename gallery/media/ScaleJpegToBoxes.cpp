// The several-box route: a JPEG photo's thumbnails of several boxes from
// one decode.

#include "gallery/media/ScaleToJpeg.h"

#include <malloc.h>
#include <algorithm>
#include <cmath>

#include "gallery/media/ExifThumbnail.h"
#include "gallery/media/ScaleSteps.h"

namespace velto {

using namespace scaling;

namespace {

// The small sizes a camera's own thumbnail may stand in for.
constexpr int kLargestFromExif = 240;

// A progressive photo decodes slowly at any scale: the targets of the small
// boxes that its EXIF thumbnail covers, at the photo's shape within 1%, are
// made from that and taken out of targets. Decoded with the photo's
// orientation and resolution, they come out as from the photo itself.
void FromExifThumbnail(const PhotoImage& photo, const PhotoHeader& header, const std::vector<BoxTarget>& boxes,
                       std::vector<JpegTarget>& targets) {
  const std::optional<ExifThumbnailSpan> span = FindExifThumbnail(photo.bytes.data(), photo.bytes.size());
  if (!span) return;
  const std::vector<unsigned char> bytes(photo.bytes.begin() + static_cast<std::ptrdiff_t>(span->offset),
                                         photo.bytes.begin() + static_cast<std::ptrdiff_t>(span->offset + span->length));
  const PhotoImage small{bytes, PhotoFormat::Jpeg};
  CImages pipeline;
  VipsImage* headerImage = nullptr;
  const std::optional<PhotoHeader> read = ReadPhotoHeader(small, pipeline, headerImage);
  if (!read || !read->jpeg || read->width <= 0 || read->height <= 0) return;
  const double photoShape = static_cast<double>(header.width) / header.height;
  const double shape = static_cast<double>(read->width) / read->height;
  if (std::abs(shape - photoShape) > 0.01 * photoShape) return;
  std::vector<JpegTarget> covered, rest;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const JpegTarget& target = targets[i];
    const bool fits = boxes[i].box <= kLargestFromExif && read->width >= target.width && read->height >= target.height;
    (fits ? covered : rest).push_back(target);
  }
  if (covered.empty()) return;
  pipeline.Clear();
  if (ScaleJpegTiles(small, header, covered) == ScaleResult::Saved) targets = std::move(rest);
}

}  // namespace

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
  if (header.progressive) {
    FromExifThumbnail(photo, header, targets, sized);
    if (sized.empty()) return ScaleResult::Saved;
  }
  const JpegTarget& largest = *std::max_element(
      sized.begin(), sized.end(), [](const JpegTarget& a, const JpegTarget& b) { return a.width < b.width; });
  const std::size_t cost = DecodeCost(header, ShrinkToBox(header, largest.width, largest.height));
  needed = photo.bytes.size() + kHeaderAllowance + cost;
  if (!share.TryGrowTo(needed)) {
    return needed > share.Limit() ? ScaleResult::Refused : ScaleResult::NeedsMore;
  }
  pipeline.Clear();
  const std::optional<ScaleResult> result = ScaleJpegTiles(photo, header, sized);
  if (cost >= kTrimAfterDecode) malloc_trim(0);
  return result;
}

}  // namespace velto

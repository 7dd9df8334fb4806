// The several-box route: a JPEG photo's thumbnails of several boxes from
// one decode.

#include <malloc.h>

#include <algorithm>

#include "gallery/media/ScaleSteps.h"
#include "gallery/media/ScaleToJpeg.h"

namespace velto {

using namespace scaling;

// Plans one decode for several boxes. The header gives each box its stored sides, a progressive
// photo's EXIF thumbnail takes the targets it can, and the share is grown for the largest of the
// rest before ScaleJpegTiles decodes. needed is set only once that decode is costed.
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
  std::vector<int> boxes;
  for (const BoxTarget& target : targets) {
    const ThumbnailSize size = ShownSize(header, target.box);
    // One box that needs no scaling gives up the whole call, before any target is written.
    if (size.result != SizeRule::Scale) return std::nullopt;
    // Rows are reduced before the turn: a sideways photo shown at 180 x 240 is made at 240 x 180.
    sized.push_back({swap ? size.height : size.width, swap ? size.width : size.height, &target.path});
    boxes.push_back(target.box);
  }
  if (header.progressive) {
    FromExifThumbnail(photo, header, boxes, sized, 1, share);
    if (sized.empty()) return ScaleResult::Saved;
  }
  // Chosen after the EXIF step, so targets already made no longer raise the cost.
  const JpegTarget& largest = *std::max_element(
      sized.begin(), sized.end(), [](const JpegTarget& a, const JpegTarget& b) { return a.width < b.width; });
  const std::size_t cost = DecodeCost(header, ShrinkToBox(header, largest.width, largest.height));
  needed = photo.bytes.size() + kHeaderAllowance + cost;
  if (!share.TryGrowTo(needed)) {
    // Above the share's limit no waiting would help; below it, needed tells the caller how much to
    // have ready.
    return needed > share.Limit() ? ScaleResult::Refused : ScaleResult::NeedsMore;
  }
  pipeline.Clear();
  const std::optional<ScaleResult> result = ScaleJpegTiles(photo, header, sized);
  if (cost >= kTrimAfterDecode) malloc_trim(0);
  return result;
}

}  // namespace velto

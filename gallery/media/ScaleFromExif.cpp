// The camera's thumbnail standing in for a progressive photo's small sizes.

#include <cmath>

#include "gallery/media/ExifThumbnail.h"
#include "gallery/media/ScaleSteps.h"

namespace velto::scaling {

namespace {

// The small sizes a camera's own thumbnail may stand in for.
constexpr int kLargestFromExif = 240;

}  // namespace

void FromExifThumbnail(const PhotoImage& photo, const PhotoHeader& header, const std::vector<int>& boxes,
                       std::vector<JpegTarget>& targets, int cover, CBudgetShare& share) {
  const std::optional<ExifThumbnailSpan> span = FindExifThumbnail(photo.bytes.data(), photo.bytes.size());
  if (!span) return;
  const std::vector<unsigned char> bytes(
      photo.bytes.begin() + static_cast<std::ptrdiff_t>(span->offset),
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
    const bool fits =
        boxes[i] <= kLargestFromExif && read->width >= target.width * cover && read->height >= target.height * cover;
    (fits ? covered : rest).push_back(target);
  }
  // Its header may claim any size, and a progressive one is decoded whole:
  // held within the budget like the photo's own decode.
  if (covered.empty() || !share.TryGrowTo(share.Bytes() + DecodeCost(*read, 1))) return;
  pipeline.Clear();
  if (ScaleJpegTiles(small, header, covered, cover) == ScaleResult::Saved) targets = std::move(rest);
}

}  // namespace velto::scaling

#pragma once
// The small JPEG a camera stores in a photo's EXIF block (the second
// directory's JPEGInterchangeFormat and its length), found in the photo's
// bytes without decoding anything.

#include <cstddef>
#include <optional>

namespace velto {

struct ExifThumbnailSpan {
  std::size_t offset = 0;  // in the photo's bytes, at the thumbnail's SOI
  std::size_t length = 0;
};

// Nothing when the photo has no EXIF block before its first scan, the
// block names no thumbnail, or the one it names lies outside the block or
// is no JPEG.
std::optional<ExifThumbnailSpan> FindExifThumbnail(const unsigned char* bytes, std::size_t size);

}  // namespace velto

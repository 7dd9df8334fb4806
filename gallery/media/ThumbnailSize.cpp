/*
 * Derives a thumbnail's size from one side: that side takes the box's length and the other follows
 * in proportion.
 */
#include "gallery/media/ThumbnailSize.h"

#include <cstdint>

namespace velto {

ThumbnailSize FitThumbnail(int photoWidth, int photoHeight, int boxWidth, int boxHeight) {
  ThumbnailSize size;
  if (photoWidth <= 0 || photoHeight <= 0) return size;
  if (photoWidth <= boxWidth && photoHeight <= boxHeight) {
    size.result = SizeRule::FitsAsItIs;
    return size;
  }
  // 64 bits, since a side times the box can pass int's range.
  const std::int64_t w = photoWidth, h = photoHeight;
  if (w > h) {
    size.width = boxWidth;
    // 4000 x 3000 in a 256 box: 3000 * 256 / 4000 = 192.
    size.height = static_cast<int>(h * boxWidth / w);
  } else {
    size.height = boxHeight;
    size.width = static_cast<int>(w * boxHeight / h);
  }
  // Very thin pictures get no thumbnail.
  size.result = size.width <= 2 || size.height <= 2 ? SizeRule::TooThin : SizeRule::Scale;
  return size;
}

}  // namespace velto

#pragma once
// The size rule of a thumbnail: a photo larger than the box is scaled to fit
// it, keeping its proportions, in whole numbers that truncate.

namespace velto {

struct ThumbnailSize {
  int result = 2;  // 0 scale to width x height, 1 fits as it is, 2 too thin
  int width = 0;
  int height = 0;
};

ThumbnailSize FitThumbnail(int photoWidth, int photoHeight, int boxWidth, int boxHeight);

}  // namespace velto

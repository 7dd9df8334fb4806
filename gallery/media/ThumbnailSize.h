#pragma once
// The size rule of a thumbnail: a photo larger than the box is scaled to fit
// it, keeping its proportions, in whole numbers that truncate.

namespace velto {

enum class SizeRule {
  Scale,       // to width x height
  FitsAsItIs,  // no larger than the box
  TooThin,     // a side would be 2 pixels or less
};

struct ThumbnailSize {
  SizeRule result = SizeRule::TooThin;
  int width = 0;
  int height = 0;
};

ThumbnailSize FitThumbnail(int photoWidth, int photoHeight, int boxWidth, int boxHeight);

}  // namespace velto

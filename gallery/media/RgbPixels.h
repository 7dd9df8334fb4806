#pragma once
// 8-bit RGB pictures in memory and the two steps a thumbnail takes on
// them: scaled down by the bicubic rule, and turned as its EXIF
// orientation says a browser shows it.

#include <cstdint>
#include <vector>

namespace velto {

struct RgbPixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // rows of width * 3 bytes, top to bottom
};

// The picture at width x height, no larger than it is: a Catmull-Rom
// cubic widened by the shrink, so every source pixel counts, the edges
// repeated beyond the picture.
RgbPixels ReduceBicubic(const RgbPixels& in, int width, int height);

// The same step fed a row at a time, top to bottom, so that a decoder's
// rows need never be held whole: each row of the result is made as soon
// as the rows under it are in, from the last few kept.
//
//   CRowReducer reducer(decodedWidth, decodedHeight, width, height);
//   for each decoded row: reducer.Push(row);   // decodedWidth * 3 bytes
//   RgbPixels picture = reducer.Finish();
class CRowReducer {
 public:
  CRowReducer(int width, int height, int toWidth, int toHeight);
  void Push(const unsigned char* row);
  // Once every row is in.
  RgbPixels Finish();

  // For each output sample along one side, the source samples it is made
  // of: taps consecutive ones from first, each with its weight.
  struct Filter {
    int taps = 0;
    std::vector<int> first;
    std::vector<std::int32_t> weights;  // outputs x taps
  };

 private:
  void MakeRow(int y);

  int m_toWidth;
  std::size_t m_rowBytes;
  Filter m_filter;
  std::vector<unsigned char> m_recent;  // the last m_filter.taps rows pushed, by row number modulo taps
  std::vector<std::int32_t> m_sums;
  int m_pushed = 0;
  int m_made = 0;
  RgbPixels m_rows;  // the rows reduced, still at the full width
};

// Turned and mirrored so that it shows upright without the orientation
// (1 to 8; anything else leaves it as it is).
RgbPixels TurnUpright(RgbPixels in, int orientation);

}  // namespace velto

// The libjpeg route: tiles of a plain JPEG photo from one decode, with
// no pipeline built and no library thread woken.

#include "gallery/media/ScaleSteps.h"

#include <algorithm>

#include "gallery/media/JpegPixels.h"
#include "gallery/media/RgbPixels.h"
#include "platform/AtomicFile.h"

namespace velto::scaling {

// Makes several JPEG tiles from a single decode. The decode is asked for a size that covers every
// target, each decoded row goes to one reducer per target, and the finished pictures are turned
// upright, encoded and written. Photos of one or three bands come this way unless the library's
// threads are asked for.
bool TakesJpegWay(const PhotoHeader& header, const ScaleOptions& options) {
  return header.jpeg && (header.bands == 1 || header.bands == 3) && !options.libraryThreads;
}

std::optional<ScaleResult> ScaleJpegTiles(const PhotoImage& photo, const PhotoHeader& header,
                                          const std::vector<JpegTarget>& targets, int cover) {
  int width = 0, height = 0;
  // The two maxima are taken apart: targets of 100 x 80 and 60 x 90 with cover 2 ask for 200 x
  // 180.
  for (const JpegTarget& target : targets) {
    width = std::max(width, target.width * cover);
    height = std::max(height, target.height * cover);
  }
  std::vector<CRowReducer> reducers;
  const JpegDecode decoded = DecodeJpegRows(
      photo.bytes, width, height,
      [&](int decodedWidth, int decodedHeight) {
        // Built in the order of targets once the decoded size is known, so reducers[i] below
        // belongs to targets[i].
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
      // No result rather than a failure: ScaleToJpeg then goes on to the library's pipeline.
      return std::nullopt;
    case JpegDecode::Undecodable:
      return ScaleResult::Undecodable;
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const RgbPixels tile = TurnUpright(reducers[i].Finish(), header.orientation);
    std::string jpeg;
    if (EncodeJpeg(tile, header.xres, header.yres, jpeg)) WriteNewFile(*targets[i].path, jpeg);
  }
  return ScaleResult::Saved;
}

}  // namespace velto::scaling

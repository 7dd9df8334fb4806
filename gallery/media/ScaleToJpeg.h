#pragma once
// The scaling step of the thumbnail maker: decode a photo held in memory,
// scale it into a box by the size rule and save it as JPEG. Runs in the
// process on libvips, the gallery tiles of JPEG photos on libjpeg itself
// (JpegPixels.h); safe to call from several threads at once.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "gallery/media/DecodeBudget.h"
#include "gallery/media/PhotoFormat.h"

namespace velto {

class CLibraryHelper;

// The photo's bytes and the format its signature names; the decoder reads
// only these, never the file again.
struct PhotoImage {
  const std::vector<unsigned char>& bytes;
  PhotoFormat format;
  int orientation = 1;  // EXIF; stands where the photo's own says nothing (a raw file's preview)
};

// What the header work may hold beside the photo's bytes before the decode
// is costed: a few directories, the EXIF block, the decoder's state.
constexpr std::size_t kHeaderAllowance = std::size_t{1} << 20;

enum class ScaleResult {
  Saved,        // target written, or the save failed: the caller checks the file
  FitsAsItIs,   // the photo is no larger than the box
  Undecodable,  // no picture of a usable size comes out of these bytes
  Refused,      // not now: more than the whole budget, or no image library or saver
  NeedsMore,    // the budget cannot hold the decode beside the others now
};

// The share holds at least the photo's bytes and kHeaderAllowance; it is
// grown to the decode's cost, or ScaleResult::NeedsMore says how much the
// share must hold in all (needed) for a second try. The target appears
// whole or not at all: it is written under a temporary name beside it and
// renamed into place.
ScaleResult ScaleToJpeg(const PhotoImage& photo, CBudgetShare& share, const std::string& targetPath, int box,
                        std::size_t& needed);

// Plain 8-bit RGB pixels, such as a video's frame, scaled by the same rule
// and saved the same way. A picture that already fits is saved as it is:
// its source is no photo a browser could show in its place.
// saves: where the library's save runs (LibraryHelper.h); here when none.
ScaleResult ScalePixelsToJpeg(const std::vector<unsigned char>& rgb, int width, int height,
                              const std::string& targetPath, int box, CLibraryHelper* saves = nullptr);

// For pictures of a screen's size rather than a thumbnail's.
struct ScaleOptions {
  // Shrink on load as far as the box allows, not only to twice the box:
  // the bicubic step's quality margin matters for small pictures only.
  bool shrinkToBox = false;
  // Compute on the library's worker threads: one large picture is worth
  // them, where a listing already runs one photo a core.
  bool libraryThreads = false;
  // Where the library's save runs (LibraryHelper.h); here when none.
  CLibraryHelper* saves = nullptr;
};
ScaleResult ScaleToJpeg(const PhotoImage& photo, CBudgetShare& share, const std::string& targetPath, int box,
                        std::size_t& needed, const ScaleOptions& options);

// Several thumbnails of one JPEG photo from a single decode, sized by the
// same rule, each saved as ScaleToJpeg saves one; nothing (and nothing
// written) unless the photo is a plain RGB or grey JPEG larger than every
// box, for the boxes are then best made one by one.
struct BoxTarget {
  int box = 0;
  std::string path;
};
std::optional<ScaleResult> ScaleJpegToBoxes(const PhotoImage& photo, CBudgetShare& share,
                                            const std::vector<BoxTarget>& targets, std::size_t& needed);

// Whether the image library has a saver for the MIME type.
bool FindEncoder(const std::string& mimeType);

}  // namespace velto

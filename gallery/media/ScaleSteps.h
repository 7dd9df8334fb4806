#pragma once
// The steps the scaling routes of ScaleToJpeg.h share, one operation a
// file: the photo's load (ScaleLoad.cpp), its shrink and scale
// (ScaleShrink.cpp), the save (ScaleSave.cpp), the libjpeg route of
// plain JPEG photos (ScaleJpegTiles.cpp) and a camera's thumbnail in their
// place (ScaleFromExif.cpp).

#include <vips/vips.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gallery/media/ImageLibrary.h"
#include "gallery/media/PhotoHeader.h"
#include "gallery/media/ScaleToJpeg.h"
#include "gallery/media/ThumbnailSize.h"

namespace velto::scaling {

// Decodes above this much memory give the freed pages back to the system
// at once; smaller ones leave it to the allocator, which is quicker.
constexpr std::size_t kTrimAfterDecode = std::size_t{32} << 20;

// Every image of one pipeline, unreferenced together. The last reference
// to a scaling step frees its vector programs, under the lock; what the
// step reads from is let go of after it, so that the decoder's buffers are
// freed while other threads build their steps.
class CImages {
 public:
  ~CImages() { Clear(); }
  void Clear() {
    if (m_images.empty()) return;
    VipsImage* read = m_pScalingReads ? static_cast<VipsImage*>(g_object_ref(m_pScalingReads)) : nullptr;
    m_pScalingReads = nullptr;
    {
      std::lock_guard<std::mutex> lock(VectorCodeLock());
      for (VipsImage* image : m_images) g_object_unref(image);
    }
    m_images.clear();
    if (read) g_object_unref(read);
  }
  // The input of the scaling step, one of this pipeline's images.
  void ScalingReads(VipsImage* image) { m_pScalingReads = image; }
  // Takes ownership; null (a failed step) passes through.
  VipsImage* Keep(VipsImage* image) {
    if (image) m_images.push_back(image);
    return image;
  }

 private:
  std::vector<VipsImage*> m_images;
  VipsImage* m_pScalingReads = nullptr;
};

// The photo's header as the library reads it, or nothing for a photo
// that gives no thumbnail.
std::optional<PhotoHeader> ReadPhotoHeader(const PhotoImage& photo, CImages& pipeline, VipsImage*& headerImage);

// The pixels, shrunk on load by shrink where the format allows.
VipsImage* OpenShrunk(const PhotoImage& photo, const PhotoHeader& header, int shrink, VipsImage* headerImage);

// 8-bit sRGB, transparency on white, scaled to exactly width x height (the
// photo's own sides, before any turn), evaluated into memory.
VipsImage* DecodeScaled(CImages& images, VipsImage* in, int width, int height, bool libraryThreads);

// The largest shrink on load that still leaves at least the box's size.
int ShrinkToBox(const PhotoHeader& header, int width, int height);

// The rule applies to the photo as a browser shows it, turned by its EXIF
// orientation.
ThumbnailSize ShownSize(const PhotoHeader& header, int box);

// Saves the picture as JPEG under a temporary beside the target and moves
// it into place; nothing is left behind when either fails. The save runs
// on saves when there is one (LibraryHelper.h), else here.
void SaveInPlace(VipsImage* image, const std::string& targetPath, CLibraryHelper* saves);

// A thumbnail or tile of a plain JPEG is made through libjpeg alone, with
// no pipeline built and no library thread woken for the save: most of a
// page's pictures cost hardly more than their decode. CMYK and the like
// take the library's way, which converts their colours; so does a
// screen's size, which is worth the library's threads.
bool TakesJpegWay(const PhotoHeader& header, const ScaleOptions& options);

// A picture to make of the decode, by its stored sides.
struct JpegTarget {
  int width = 0;
  int height = 0;
  const std::string* path = nullptr;
};

// All from one decode that covers the largest (cover times over: the
// bicubic step's margin), its rows reduced for each as they come. Nothing
// when the photo is not plain RGB or grey after all.
std::optional<ScaleResult> ScaleJpegTiles(const PhotoImage& photo, const PhotoHeader& header,
                                          const std::vector<JpegTarget>& targets, int cover = 1);

// A progressive photo decodes slowly at any scale: the targets of boxes up
// to 240 px (boxes, in the targets' order) that the camera's thumbnail in
// its EXIF block covers, cover times over, at the photo's shape within 1%,
// are made from that thumbnail and taken out of targets. Decoded with the
// photo's orientation and resolution, they come out as from the photo
// itself (ScaleFromExif.cpp). The share is grown to hold the thumbnail's
// decode; where it cannot be, the targets stay.
void FromExifThumbnail(const PhotoImage& photo, const PhotoHeader& header, const std::vector<int>& boxes,
                       std::vector<JpegTarget>& targets, int cover, CBudgetShare& share);

}  // namespace velto::scaling

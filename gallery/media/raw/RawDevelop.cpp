#include "gallery/media/raw/RawDevelop.h"

#include <libraw/libraw.h>

#include <memory>
#include <utility>

namespace velto {

namespace {

// A development at half size holds the raw samples (2 bytes a pixel), the
// half-size picture (8 bytes a quarter pixel) and its 8-bit copy: about
// five bytes a sensor pixel. Beyond 100 megapixels no camera of today.
constexpr double kDevelopBytesPerPixel = 5.0;
constexpr double kMostSensorPixels = 100e6;
// What LibRaw may allocate for the raw data at all, in MiB.
constexpr unsigned kMostRawMemoryMb = 1024;

struct Closer {
  void operator()(libraw_data_t* raw) const { libraw_close(raw); }
};
struct Freer {
  void operator()(libraw_processed_image_t* image) const { libraw_dcraw_clear_mem(image); }
};
using RawHandle = std::unique_ptr<libraw_data_t, Closer>;

// LibRaw's flip: 3 half a turn, 5 a quarter turn anticlockwise, 6 clockwise.
int OrientationOf(int flip) {
  switch (flip) {
    case 3:
      return 3;
    case 5:
      return 8;
    case 6:
      return 6;
    default:
      return 1;
  }
}

RawHandle Open(const unsigned char* file, std::size_t size) {
  RawHandle raw(libraw_init(0));
  if (!raw) return raw;
  raw->params.max_raw_memory_mb = kMostRawMemoryMb;
  // LibRaw only reads the buffer it is given.
  if (libraw_open_buffer(raw.get(), const_cast<unsigned char*>(file), size) != LIBRAW_SUCCESS) raw.reset();
  return raw;
}

bool TakePicture(const libraw_processed_image_t& image, RawPicture& picture) {
  if (image.type == LIBRAW_IMAGE_JPEG) {
    picture.jpeg = true;
    picture.bytes.assign(image.data, image.data + image.data_size);
    return image.data_size > 0;
  }
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  if (image.type != LIBRAW_IMAGE_BITMAP || image.colors != 3 || image.bits != 8 || pixels == 0 ||
      image.data_size != pixels * 3)
    return false;
  picture.jpeg = false;
  picture.width = image.width;
  picture.height = image.height;
  picture.bytes.assign(image.data, image.data + image.data_size);
  return true;
}

}  // namespace

RawDevelopResult DevelopRaw(const unsigned char* file, std::size_t size, std::size_t allowance, RawAnswer& answer) {
  RawHandle raw = Open(file, size);
  if (!raw) return RawDevelopResult::Undecodable;
  answer.kind = RawAnswer::Kind::Picture;
  RawPicture& picture = answer.picture;
  picture.orientation = OrientationOf(raw->sizes.flip);
  int error = 0;
  // The camera's own preview: no development, a fraction of the file.
  if (libraw_unpack_thumb(raw.get()) == LIBRAW_SUCCESS) {
    std::unique_ptr<libraw_processed_image_t, Freer> thumb(libraw_dcraw_make_mem_thumb(raw.get(), &error));
    if (thumb && TakePicture(*thumb, picture)) return RawDevelopResult::Answered;
  }
  const double sensor = static_cast<double>(raw->sizes.raw_width) * raw->sizes.raw_height;
  if (sensor <= 0 || sensor > kMostSensorPixels) return RawDevelopResult::Undecodable;
  const std::size_t needed = static_cast<std::size_t>(sensor * kDevelopBytesPerPixel);
  if (needed > allowance) {
    answer.kind = RawAnswer::Kind::Needs;
    answer.neededBytes = needed;
    return RawDevelopResult::Answered;
  }
  raw->params.half_size = 1;
  raw->params.use_camera_wb = 1;
  raw->params.output_bps = 8;
  if (libraw_unpack(raw.get()) != LIBRAW_SUCCESS || libraw_dcraw_process(raw.get()) != LIBRAW_SUCCESS)
    return RawDevelopResult::Undecodable;
  std::unique_ptr<libraw_processed_image_t, Freer> image(libraw_dcraw_make_mem_image(raw.get(), &error));
  // The developed picture is turned already.
  picture.orientation = 1;
  return image && TakePicture(*image, picture) ? RawDevelopResult::Answered : RawDevelopResult::Undecodable;
}

RawDevelopResult MeasureRaw(const unsigned char* file, std::size_t size, RawAnswer& answer) {
  RawHandle raw = Open(file, size);
  if (!raw) return RawDevelopResult::Undecodable;
  int width = raw->sizes.width;
  int height = raw->sizes.height;
  if (OrientationOf(raw->sizes.flip) >= 5) std::swap(width, height);
  if (width <= 0 || height <= 0) return RawDevelopResult::Undecodable;
  answer.kind = RawAnswer::Kind::Size;
  answer.width = width;
  answer.height = height;
  return RawDevelopResult::Answered;
}

}  // namespace velto

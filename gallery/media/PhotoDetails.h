#pragma once
// What a photo's EXIF block says of how it was taken, as texts ready to
// show: for the details panel of the photo view.

#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

struct PhotoDetails {
  std::string dateTaken;    // "2024:07:14 18:03:21" as the camera's clock read
  std::string camera;       // "Canon EOS R6" (the maker once, not twice)
  std::string lens;
  std::string exposure;     // "1/125 s", "2.5 s"
  std::string aperture;     // "f/2.8"
  std::string iso;          // "ISO 200"
  std::string focalLength;  // "50 mm"
  bool hasPosition = false;
  double latitude = 0;      // degrees, north positive
  double longitude = 0;     // degrees, east positive
};

// Reads the EXIF block at the head of a JPEG (or of a TIFF-structured raw
// file); the first 128 KiB of the file are enough, since a JPEG's EXIF
// segment is at most 64 KiB. False when there is none to be read.
bool ReadPhotoDetails(std::string_view head, PhotoDetails& details);

// The bytes of a file that ReadPhotoDetails needs, read without blocking on
// a FIFO and only from a regular file.
bool ReadPhotoHead(const std::string& path, std::string& head);

// Seconds since 1970 of an EXIF date ("2024:07:14 18:03:21"), its clock
// read as if it were UTC; false for none.
bool ExifDateSeconds(const std::string& text, std::int64_t& seconds);

}  // namespace velto

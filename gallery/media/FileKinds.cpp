#include "gallery/media/FileKinds.h"

#include <string_view>

#include "platform/AsciiCase.h"

namespace velto {

namespace {

template <std::size_t N>
bool HasExtension(std::string_view name, const char* const (&extensions)[N]) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view extension = name.substr(dot + 1);
  for (const char* candidate : extensions) {
    if (EqualsNoCase(extension, candidate)) return true;
  }
  return false;
}

// webp and avif are the photo formats of today's browsers, heic and heif
// those of phones, jxl the newest; the raw files of cameras are photos too,
// shown through the preview they carry.
constexpr const char* kImageExtensions[] = {"gif", "bmp", "jpg", "jpeg", "tif", "tiff", "png", "webp",
                                            "avif", "heic", "heif", "jxl", "dng", "cr2", "cr3", "nef",
                                            "nrw", "arw", "orf", "rw2", "raf", "pef", "srw"};
// The videos of phones and cameras (mp4, m4v, webm, mkv) beside the older kinds.
constexpr const char* kMediaExtensions[] = {"mid", "wav", "mp3", "mp2", "avi", "wmv", "mov", "qt",  "rm",
                                            "asf", "mpv", "mpeg", "mpg", "dat", "mp4", "m4v", "webm", "mkv"};
// The containers a poster is taken from (VideoFormat.h).
constexpr const char* kVideoExtensions[] = {"mp4", "m4v", "mov", "webm", "mkv", "avi"};

}  // namespace

bool IsImageFile(std::string_view name) { return HasExtension(name, kImageExtensions); }

bool IsMediaFile(std::string_view name) { return HasExtension(name, kMediaExtensions); }

bool IsVideoName(std::string_view name) { return HasExtension(name, kVideoExtensions); }

}  // namespace velto

#pragma once
// The scaling step of the thumbnail maker: decode a photo, scale it into a
// box by the size rule and save it as JPEG. Runs in the process on libvips;
// safe to call from several threads at once.

#include <string>

namespace velto {

// 0 target written (or the save failed: the caller checks the file), 1 the
// photo already fits the box, 2 no thumbnail can be made. The target appears
// whole or not at all: it is written under a temporary name beside it and
// renamed into place.
int ScaleToJpeg(const std::string& sourcePath, const std::string& targetPath, int boxWidth, int boxHeight);

// Whether the image library has a saver for the MIME type; out its name.
int FindEncoder(const std::string& mimeType, std::string& encoder);

}  // namespace velto

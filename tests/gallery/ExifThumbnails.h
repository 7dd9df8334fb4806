#pragma once
// Photos with a camera's thumbnail in their EXIF block, for the tests of the
// pictures made from it. The thumbnail is meant to differ visibly from the
// photo (blue where the photo is red), so each picture tells its source.
//
//   std::vector<unsigned char> photo = FileBytes(dir.Path("p.jpg"));
//   std::vector<unsigned char> with = WithExifThumbnail(photo, 6, thumbnailBytes);

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/gallery/TestImages.h"
#include "tests/support/TempDir.h"

namespace velto::test {

inline std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture of one colour with a green strip down its left tenth.
inline std::vector<unsigned char> Picture(const TempDir& dir, const std::string& name, int width, int height,
                                          const std::vector<double>& colour) {
  TestImage image(width, height, colour);
  image.Fill(0, 0, width / 10, height, {0, 255, 0});
  const std::string path = dir.Path(name);
  EXPECT_TRUE(image.Save(path + "[strip]")) << name;
  return FileBytes(path);
}

// An EXIF block of the orientation and, in its second directory, the
// thumbnail, written by hand in Intel order right after the photo's SOI.
inline std::vector<unsigned char> WithExifThumbnail(const std::vector<unsigned char>& photo, int orientation,
                                                    const std::vector<unsigned char>& thumbnail) {
  std::vector<unsigned char> tiff;
  auto put = [&tiff](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) tiff.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  tiff.insert(tiff.end(), {'I', 'I'});
  put(42, 2);
  put(8, 4);
  put(1, 2);  // the first directory: the orientation
  put(0x0112, 2), put(3, 2), put(1, 4), put(static_cast<std::uint32_t>(orientation), 4);
  put(26, 4);
  put(2, 2);  // the second: where the thumbnail lies
  put(0x0201, 2), put(4, 2), put(1, 4), put(56, 4);
  put(0x0202, 2), put(4, 2), put(1, 4), put(static_cast<std::uint32_t>(thumbnail.size()), 4);
  put(0, 4);
  tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
  const std::size_t length = 2 + 6 + tiff.size();
  const unsigned char head[] = {0xFF,
                                0xD8,
                                0xFF,
                                0xE1,
                                static_cast<unsigned char>(length >> 8),
                                static_cast<unsigned char>(length & 0xFF),
                                'E',
                                'x',
                                'i',
                                'f',
                                0,
                                0};
  std::vector<unsigned char> bytes;
  bytes.reserve(sizeof head + tiff.size() + photo.size());
  bytes.insert(bytes.end(), std::begin(head), std::end(head));
  bytes.insert(bytes.end(), tiff.begin(), tiff.end());
  bytes.insert(bytes.end(), photo.begin() + 2, photo.end());
  return bytes;
}

inline bool Blue(const std::vector<double>& pixel) { return pixel.size() >= 3 && pixel[2] > 180 && pixel[0] < 80; }
inline bool Red(const std::vector<double>& pixel) { return pixel.size() >= 3 && pixel[0] > 180 && pixel[2] < 80; }
inline bool Green(const std::vector<double>& pixel) { return pixel.size() >= 3 && pixel[1] > 180 && pixel[0] < 80; }

}  // namespace velto::test

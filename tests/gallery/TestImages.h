#pragma once
// Real photos for the thumbnail tests, made and read back with libvips.
//
//   TestImage image(300, 200, {255, 0, 0});   // solid red, 3 bands
//   image.Fill(150, 0, 150, 200, {0, 0, 255});  // right half blue
//   image.Save(dir.Path("p.jpg"));             // the suffix picks the format
//   PixelSize size = ImageSize(dir.Path("p.jpg"));

#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velto::test {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

inline bool EncodesWithX265(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::string suffix = dot == std::string::npos ? "" : path.substr(dot, path.find('[', dot) - dot);
  return suffix == ".heic" || suffix == ".heif";
}

class TestImage {
 public:
  // colour has one value a band; 4 values make an image with alpha.
  TestImage(int width, int height, const std::vector<double>& colour) {
    VIPS_INIT("velto-test");
    VipsImage* black = nullptr;
    VipsImage* coloured = nullptr;
    VipsImage* bytes = nullptr;
    const int bands = static_cast<int>(colour.size());
    std::vector<double> zero(colour.size(), 0.0);
    if (vips_black(&black, width, height, "bands", bands, nullptr) == 0 &&
        vips_linear(black, &coloured, zero.data(), const_cast<double*>(colour.data()), bands, nullptr) == 0 &&
        vips_cast_uchar(coloured, &bytes, nullptr) == 0) {
      m_image = vips_image_copy_memory(bytes);
    }
    for (VipsImage* image : {black, coloured, bytes}) {
      if (image) g_object_unref(image);
    }
  }
  ~TestImage() {
    if (m_image) g_object_unref(m_image);
  }
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;

  bool Valid() const { return m_image != nullptr; }

  void Fill(int left, int top, int width, int height, const std::vector<double>& colour) {
    vips_draw_rect(m_image, const_cast<double*>(colour.data()), static_cast<int>(colour.size()), left, top, width,
                   height, "fill", TRUE, nullptr);
  }
  void SetOrientation(int orientation) { vips_image_set_int(m_image, VIPS_META_ORIENTATION, orientation); }
  // An EXIF text field the saver writes, as "ifd2-DateTimeOriginal".
  void SetExifText(const std::string& field, const std::string& text) {
    vips_image_set_string(m_image, ("exif-" + field).c_str(), text.c_str());
  }
  void SetResolution(double pixelsPerMillimetre) { SetResolution(pixelsPerMillimetre, pixelsPerMillimetre); }
  void SetResolution(double across, double down) {
    m_image->Xres = across;
    m_image->Yres = down;
  }

  // The name's suffix picks the format; "[interlace]" and such may follow.
  // The gallery blocks the library's untrusted operations, which include
  // the JPEG XL saver; the tests' savers write only what the tests made.
  bool Save(const std::string& path) const {
    vips_operation_block_set("VipsForeignSave", FALSE);
    if (!EncodesWithX265(path)) return vips_image_write_to_file(m_image, path.c_str(), nullptr) == 0;
    // The HEVC encoder keeps a block for good when it is first used, which
    // the leak checker would lay at the tests' door: the library's own
    // command turns a PNG into the photo, in a program of its own.
    const std::string png = path.substr(0, path.rfind('.')) + ".for-heif.png";
    if (vips_image_write_to_file(m_image, png.c_str(), nullptr) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      execl("/usr/bin/vips", "vips", "copy", png.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    const bool saved = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    unlink(png.c_str());
    return saved;
  }

 private:
  VipsImage* m_image = nullptr;
};

// A 24-bit uncompressed BMP of one colour, written by hand: libvips saves
// BMP only through ImageMagick, which the thumbnail maker blocks.
inline std::string BmpBytes(int width, int height, unsigned char red, unsigned char green, unsigned char blue) {
  const std::uint32_t row = static_cast<std::uint32_t>((width * 3 + 3) / 4 * 4);
  const std::uint32_t pixels = row * static_cast<std::uint32_t>(height);
  std::string bmp;
  auto put = [&bmp](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  bmp += "BM";
  put(54 + pixels, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);  // BITMAPINFOHEADER
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);  // no compression
  put(pixels, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bmp.push_back(static_cast<char>(blue));
      bmp.push_back(static_cast<char>(green));
      bmp.push_back(static_cast<char>(red));
    }
    bmp.append(row - static_cast<std::uint32_t>(width) * 3, '\0');
  }
  return bmp;
}

// A grey TIFF of that many pages, each page's directory pointing at the
// same strip, written by hand so that it is cheap to make in any count.
inline std::string ManyPageTiff(int pages, int width, int height) {
  std::string tiff("II*\0", 4);
  auto put = [&tiff](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) tiff.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const std::uint32_t strip = static_cast<std::uint32_t>(width * height);
  put(8 + strip, 4);  // the first directory follows the strip
  tiff.append(strip, '\x80');
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  const std::vector<Entry> entries = {
      {256, 4, static_cast<std::uint32_t>(width)}, {257, 4, static_cast<std::uint32_t>(height)}, {258, 3, 8},
      {259, 3, 1}, {262, 3, 1}, {273, 4, 8}, {277, 3, 1}, {278, 4, static_cast<std::uint32_t>(height)},
      {279, 4, strip}};
  for (int page = 0; page < pages; ++page) {
    put(static_cast<std::uint32_t>(entries.size()), 2);
    for (const Entry& entry : entries) {
      put(entry.tag, 2);
      put(entry.type, 2);
      put(1, 4);
      put(entry.value, 4);
    }
    put(page + 1 < pages ? static_cast<std::uint32_t>(tiff.size()) + 4 : 0, 4);
  }
  return tiff;
}

// {0, 0} when the file cannot be read as an image.
inline PixelSize ImageSize(const std::string& path) {
  VIPS_INIT("velto-test");
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (!image) {
    vips_error_clear();
    return {};
  }
  PixelSize size{vips_image_get_width(image), vips_image_get_height(image)};
  g_object_unref(image);
  return size;
}

struct ImageFacts {
  int bands = 0;
  VipsBandFormat format = VIPS_FORMAT_NOTSET;
  std::string loader;
  double xres = 0;
  double yres = 0;
  int orientation = 0;
};

inline ImageFacts ReadImageFacts(const std::string& path) {
  ImageFacts facts;
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (!image) {
    vips_error_clear();
    return facts;
  }
  facts.bands = vips_image_get_bands(image);
  facts.format = vips_image_get_format(image);
  const char* loader = nullptr;
  if (vips_image_get_string(image, VIPS_META_LOADER, &loader) == 0) facts.loader = loader;
  facts.xres = vips_image_get_xres(image);
  facts.yres = vips_image_get_yres(image);
  facts.orientation = vips_image_get_orientation(image);
  g_object_unref(image);
  return facts;
}

// The bands of one pixel; empty when the file cannot be read.
inline std::vector<double> PixelAt(const std::string& path, int x, int y) {
  std::vector<double> pixel;
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (!image) {
    vips_error_clear();
    return pixel;
  }
  double* values = nullptr;
  int count = 0;
  if (vips_getpoint(image, &values, &count, x, y, nullptr) == 0) {
    pixel.assign(values, values + count);
    g_free(values);
  }
  g_object_unref(image);
  return pixel;
}

}  // namespace velto::test

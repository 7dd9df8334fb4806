#pragma once
// Real photos for the thumbnail tests, made and read back with libvips.
//
//   TestImage image(300, 200, {255, 0, 0});   // solid red, 3 bands
//   image.Fill(150, 0, 150, 200, {0, 0, 255});  // right half blue
//   image.Save(dir.Path("p.jpg"));             // the suffix picks the format
//   PixelSize size = ImageSize(dir.Path("p.jpg"));

#include <vips/vips.h>

#include <string>
#include <vector>

namespace velto::test {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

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
  void SetResolution(double pixelsPerMillimetre) {
    m_image->Xres = pixelsPerMillimetre;
    m_image->Yres = pixelsPerMillimetre;
  }

  // The name's suffix picks the format; "[interlace]" and such may follow.
  bool Save(const std::string& path) const { return vips_image_write_to_file(m_image, path.c_str(), nullptr) == 0; }

 private:
  VipsImage* m_image = nullptr;
};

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

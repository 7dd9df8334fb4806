// Tiles of JPEG photos, made through libjpeg and the gallery's own bicubic
// step: the bicubic step and the turn on their own, then real photos
// through the tile classes' maker, held against what libvips makes of the
// same photo at full size.

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gallery/media/RgbPixels.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "gallery/media/ThumbnailSize.h"
#include "tests/gallery/GalleryPageFixture.h"
#include "tests/gallery/TestImages.h"

namespace velto::test {
namespace {

RgbPixels Flat(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  RgbPixels pixels{width, height, {}};
  for (int i = 0; i < width * height; ++i) pixels.rgb.insert(pixels.rgb.end(), {r, g, b});
  return pixels;
}

TEST(ReduceBicubicTest, FlatPicturesStayExactlyFlatAtEverySize) {
  for (int from = 1; from <= 40; ++from) {
    for (int to = 1; to <= from; ++to) {
      const RgbPixels out = ReduceBicubic(Flat(from, 41 - from, 7, 128, 250), to, std::max(1, (41 - from) / 2));
      ASSERT_EQ(out.width, to);
      ASSERT_EQ(out.height, std::max(1, (41 - from) / 2));
      ASSERT_EQ(out.rgb.size(), static_cast<std::size_t>(out.width) * out.height * 3);
      for (std::size_t i = 0; i < out.rgb.size(); i += 3) {
        ASSERT_EQ(out.rgb[i], 7) << from << " to " << to;
        ASSERT_EQ(out.rgb[i + 1], 128) << from << " to " << to;
        ASSERT_EQ(out.rgb[i + 2], 250) << from << " to " << to;
      }
    }
  }
}

// A ramp halved keeps its values where the output's pixel centres fall,
// with no shift by half a pixel: 0, 2, 4, ... sampled at 1.5, 3.5, ...
TEST(ReduceBicubicTest, ARampKeepsItsPlaceWhenHalvedEitherWay) {
  RgbPixels across{128, 4, {}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 128; ++x) {
      const auto v = static_cast<unsigned char>(2 * x);
      across.rgb.insert(across.rgb.end(), {v, v, v});
    }
  }
  const RgbPixels halved = ReduceBicubic(across, 64, 4);
  for (int x = 2; x < 62; ++x) EXPECT_NEAR(halved.rgb[3 * x], 4 * x + 1, 1) << x;

  RgbPixels down{4, 128, {}};
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 4; ++x) {
      const auto v = static_cast<unsigned char>(2 * y);
      down.rgb.insert(down.rgb.end(), {v, v, v});
    }
  }
  const RgbPixels shortened = ReduceBicubic(down, 4, 32);
  for (int y = 1; y < 31; ++y) EXPECT_NEAR(shortened.rgb[y * 4 * 3], 8 * y + 3, 1) << y;
}

// Each of the eight orientations against libvips' own turn of the same
// picture.
TEST(TurnUprightTest, EveryOrientationAsTheImageLibraryTurnsIt) {
  ASSERT_EQ(VIPS_INIT("velto-test"), 0);
  RgbPixels stored{3, 2, {}};
  for (int i = 0; i < 6; ++i) stored.rgb.insert(stored.rgb.end(), {static_cast<unsigned char>(40 * i), 0, 0});
  for (int orientation = 1; orientation <= 8; ++orientation) {
    VipsImage* image =
        vips_image_new_from_memory_copy(stored.rgb.data(), stored.rgb.size(), 3, 2, 3, VIPS_FORMAT_UCHAR);
    ASSERT_NE(image, nullptr);
    vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    VipsImage* turned = nullptr;
    ASSERT_EQ(vips_autorot(image, &turned, nullptr), 0);
    std::size_t size = 0;
    void* expected = vips_image_write_to_memory(turned, &size);
    const RgbPixels mine = TurnUpright(stored, orientation);
    EXPECT_EQ(mine.width, vips_image_get_width(turned)) << orientation;
    EXPECT_EQ(mine.height, vips_image_get_height(turned)) << orientation;
    EXPECT_EQ(mine.rgb, std::vector<unsigned char>(static_cast<unsigned char*>(expected),
                                                   static_cast<unsigned char*>(expected) + size))
        << orientation;
    g_free(expected);
    g_object_unref(turned);
    g_object_unref(image);
  }
}

class JpegTileTest : public GalleryPageTest {
 protected:
  std::string Photo(const std::string& name) const { return m_home.Path("albums/a1/" + name); }
  std::string Tile(const std::string& name) const { return m_home.Path("thumbnail/" + name); }
  ThumbnailOutcome MakeTile(int box, const std::string& photo, const std::string& tile) {
    return CThumbnailMaker(*m_site.decode, m_home.Path("thumbnail"), *TileClass(box)).Make(Photo(photo), tile);
  }

  // A photo with detail at about the tile's own scale: grey noise of
  // 0.4 times the box enlarged to the photo's size, blue a little off it.
  // It is mostly light and dark, which a tile's JPEG keeps well.
  bool SaveDetailedPhoto(const std::string& name, int box, int width, int height, int orientation = 1) {
    m_home.MakeDir("albums/a1");
    const double scale = std::max(width, height) / (0.4 * box);
    std::vector<VipsImage*> images;
    VipsImage* noise = nullptr;
    bool made = vips_gaussnoise(&noise, static_cast<int>(width / scale) + 1, static_cast<int>(height / scale) + 1,
                                "mean", 128.0, "sigma", 50.0, "seed", width + height, nullptr) == 0;
    if (noise) images.push_back(noise);
    VipsImage* bands[3] = {noise, noise, nullptr};
    made = made && vips_linear1(noise, &bands[2], 0.9, 10.0, nullptr) == 0;
    if (bands[2]) images.push_back(bands[2]);
    VipsImage* step = nullptr;
    auto next = [&](int failed) {
      if (failed == 0) images.push_back(step);
      made = made && failed == 0;
      return made;
    };
    made = made && next(vips_bandjoin(bands, &step, 3, nullptr)) && next(vips_cast_uchar(step, &step, nullptr)) &&
           next(vips_resize(step, &step, scale, "kernel", VIPS_KERNEL_CUBIC, nullptr)) &&
           next(vips_embed(step, &step, 0, 0, width, height, "extend", VIPS_EXTEND_COPY, nullptr));
    if (made) {
      if (orientation != 1) vips_image_set_int(step, VIPS_META_ORIENTATION, orientation);
      made = vips_jpegsave(step, Photo(name).c_str(), "Q", 92, nullptr) == 0;
    }
    for (VipsImage* image : images) g_object_unref(image);
    vips_error_clear();
    return made;
  }

  // The mean difference, a band and a pixel, between the tile and the
  // photo decoded whole, turned and scaled to the tile's size by libvips'
  // bicubic step; -1 when either cannot be read.
  double DifferenceFromFullSize(const std::string& photo, const std::string& tile) {
    std::vector<VipsImage*> images;
    auto keep = [&](VipsImage* image) {
      if (image) images.push_back(image);
      return image;
    };
    VipsImage* made = keep(vips_image_new_from_file(Tile(tile).c_str(), nullptr));
    VipsImage* step = keep(vips_image_new_from_file(Photo(photo).c_str(), nullptr));
    double mean = -1;
    bool done = made && step;
    auto next = [&](int failed) {
      if (failed == 0) keep(step);
      done = done && failed == 0;
      return done;
    };
    if (done) {
      const int w = vips_image_get_width(made), h = vips_image_get_height(made);
      done = next(vips_autorot(step, &step, nullptr)) &&
             next(vips_resize(step, &step, static_cast<double>(w) / vips_image_get_width(step), "vscale",
                              static_cast<double>(h) / vips_image_get_height(step), "kernel", VIPS_KERNEL_CUBIC,
                              nullptr)) &&
             next(vips_embed(step, &step, 0, 0, w, h, "extend", VIPS_EXTEND_COPY, nullptr)) &&
             next(vips_subtract(made, step, &step, nullptr)) && next(vips_abs(step, &step, nullptr)) &&
             vips_avg(step, &mean, nullptr) == 0;
    }
    for (VipsImage* image : images) g_object_unref(image);
    vips_error_clear();
    return done ? mean : -1;
  }
};

// Sides about eight, four and two times the box, a pixel either side of
// where the decoder's scale changes, and each orientation: the tile has
// the rule's size, and about the detail libvips' bicubic step over the
// whole photo gives. A decode just over the box, scaled by a hair, loses
// some of it (about 9 against 3 here), one scaled up from less than the
// box far more (14), as would a tile turned or shifted.
TEST_F(JpegTileTest, TilesHaveTheRulesSizeAndTheDetailOfTheWholePhoto) {
  struct Case {
    int box, width, height, orientation;
    double within;
  };
  constexpr double kScaled = 4.5, kJustOver = 11;
  const Case cases[] = {
      {480, 3841, 2000, 1, kJustOver}, {480, 3839, 2000, 1, kScaled}, {480, 3800, 2600, 1, kScaled},
      {480, 1921, 1400, 1, kJustOver}, {480, 1900, 1000, 1, kScaled}, {480, 961, 700, 1, kJustOver},
      {480, 700, 900, 1, kScaled},     {480, 2000, 3000, 1, kScaled}, {240, 2000, 1500, 1, kJustOver},
      {720, 3000, 2000, 1, kScaled},   {480, 3000, 2000, 6, kScaled}, {480, 2000, 1500, 3, kScaled},
      {240, 1600, 1200, 8, kScaled},   {480, 2400, 1600, 5, kScaled},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.box) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height) +
                             "_" + std::to_string(c.orientation);
    SCOPED_TRACE(name);
    ASSERT_TRUE(SaveDetailedPhoto(name + ".jpg", c.box, c.width, c.height, c.orientation));
    ASSERT_EQ(MakeTile(c.box, name + ".jpg", name + ".tile.jpg"), ThumbnailOutcome::Ready);
    const bool swap = c.orientation >= 5;
    const ThumbnailSize size = FitThumbnail(swap ? c.height : c.width, swap ? c.width : c.height, c.box, c.box);
    EXPECT_EQ(ImageSize(Tile(name + ".tile.jpg")), (PixelSize{size.width, size.height}));
    const ImageFacts facts = ReadImageFacts(Tile(name + ".tile.jpg"));
    EXPECT_EQ(facts.bands, 3);
    EXPECT_LE(facts.orientation, 1);
    const double difference = DifferenceFromFullSize(name + ".jpg", name + ".tile.jpg");
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, c.within);
  }
}

TEST_F(JpegTileTest, GreyCmykProgressiveAndResolutionComeThroughAsTheyShow) {
  m_home.MakeDir("albums/a1");
  TestImage progressive(1200, 900, {20, 100, 220});
  ASSERT_TRUE(progressive.Save(Photo("progressive.jpg") + "[interlace]"));
  ASSERT_EQ(MakeTile(480, "progressive.jpg", "progressive.tile.jpg"), ThumbnailOutcome::Ready);
  EXPECT_EQ(ImageSize(Tile("progressive.tile.jpg")), (PixelSize{480, 360}));
  const std::vector<double> blue = PixelAt(Tile("progressive.tile.jpg"), 240, 180);
  ASSERT_EQ(blue.size(), 3u);
  EXPECT_NEAR(blue[0], 20, 4);
  EXPECT_NEAR(blue[1], 100, 4);
  EXPECT_NEAR(blue[2], 220, 4);

  TestImage grey(900, 600, {90});
  grey.SetResolution(300 / 25.4);
  ASSERT_TRUE(grey.Save(Photo("grey.jpg")));
  ASSERT_EQ(MakeTile(240, "grey.jpg", "grey.tile.jpg"), ThumbnailOutcome::Ready);
  const ImageFacts facts = ReadImageFacts(Tile("grey.tile.jpg"));
  EXPECT_EQ(facts.bands, 3);
  EXPECT_NEAR(facts.xres * 25.4, 300, 0.5);
  for (double v : PixelAt(Tile("grey.tile.jpg"), 120, 80)) EXPECT_NEAR(v, 90, 2);

  // CMYK as a print shop saves it: the tile shows the colour the image
  // library shows for the photo, not its inks read as RGB.
  {
    TestImage orange(900, 600, {230, 120, 30});
    ASSERT_TRUE(orange.Save(m_home.Path("orange.png")));
  }
  VipsImage* rgb = vips_image_new_from_file(m_home.Path("orange.png").c_str(), nullptr);
  ASSERT_NE(rgb, nullptr);
  VipsImage* cmyk = nullptr;
  ASSERT_EQ(vips_colourspace(rgb, &cmyk, VIPS_INTERPRETATION_CMYK, nullptr), 0);
  ASSERT_EQ(vips_jpegsave(cmyk, Photo("print.jpg").c_str(), nullptr), 0);
  g_object_unref(cmyk);
  g_object_unref(rgb);
  VipsImage* print = vips_image_new_from_file(Photo("print.jpg").c_str(), nullptr);
  ASSERT_NE(print, nullptr);
  ASSERT_EQ(vips_image_get_bands(print), 4);
  VipsImage* shownByLibrary = nullptr;
  ASSERT_EQ(vips_colourspace(print, &shownByLibrary, VIPS_INTERPRETATION_sRGB, nullptr), 0);
  double* expected = nullptr;
  int bands = 0;
  ASSERT_EQ(vips_getpoint(shownByLibrary, &expected, &bands, 450, 300, nullptr), 0);
  const std::vector<double> library(expected, expected + bands);
  g_free(expected);
  g_object_unref(shownByLibrary);
  g_object_unref(print);

  ASSERT_EQ(MakeTile(240, "print.jpg", "print.tile.jpg"), ThumbnailOutcome::Ready);
  EXPECT_EQ(ReadImageFacts(Tile("print.tile.jpg")).bands, 3);
  const std::vector<double> shown = PixelAt(Tile("print.tile.jpg"), 120, 80);
  ASSERT_EQ(shown.size(), 3u);
  ASSERT_EQ(library.size(), 3u);
  for (int band = 0; band < 3; ++band) EXPECT_NEAR(shown[band], library[band], 6) << band;
  EXPECT_NEAR(shown[0], 230, 30);
  EXPECT_NEAR(shown[1], 120, 30);
  EXPECT_NEAR(shown[2], 30, 30);
}

TEST_F(JpegTileTest, APhotoCutShortGivesNoTile) {
  ASSERT_TRUE(SaveDetailedPhoto("whole.jpg", 480, 2000, 1500));
  std::ifstream in(Photo("whole.jpg"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  m_home.WriteFile("albums/a1/cut.jpg", bytes.substr(0, bytes.size() * 2 / 3));
  m_home.WriteFile("albums/a1/header.jpg", bytes.substr(0, 600));
  EXPECT_EQ(MakeTile(480, "cut.jpg", "cut.tile.jpg"), ThumbnailOutcome::None);
  EXPECT_EQ(MakeTile(480, "header.jpg", "header.tile.jpg"), ThumbnailOutcome::None);
  EXPECT_EQ(MakeTile(480, "whole.jpg", "whole.tile.jpg"), ThumbnailOutcome::Ready);
  EXPECT_FALSE(std::ifstream(Tile("cut.tile.jpg")).good());
  EXPECT_FALSE(std::ifstream(Tile("header.tile.jpg")).good());
}

}  // namespace
}  // namespace velto::test

namespace velto::test {
namespace {

class TogetherTest : public JpegTileTest {
 protected:
  std::vector<CThumbnailMaker::Wanted> Classes(const std::string& stem) {
    return {{kListingThumbnail, stem + "_1.jpg"},
            {*TileClass(240), stem + "_w240.jpg"},
            {*TileClass(480), stem + "_w480.jpg"}};
  }
  std::optional<std::vector<ThumbnailOutcome>> MakeTogether(const std::string& photo, const std::string& stem) {
    return CThumbnailMaker(*m_site.decode, m_home.Path("thumbnail")).MakeTogether(Photo(photo), Classes(stem));
  }
  // The mean difference, a band and a pixel, of two pictures of one size.
  static double Difference(const std::string& a, const std::string& b) {
    VipsImage* left = vips_image_new_from_file(a.c_str(), nullptr);
    VipsImage* right = vips_image_new_from_file(b.c_str(), nullptr);
    VipsImage *difference = nullptr, *absolute = nullptr;
    double mean = -1;
    const bool done = left && right && vips_subtract(left, right, &difference, nullptr) == 0 &&
                      vips_abs(difference, &absolute, nullptr) == 0 && vips_avg(absolute, &mean, nullptr) == 0;
    if (!done) mean = -1;
    for (VipsImage* image : {left, right, difference, absolute}) {
      if (image) g_object_unref(image);
    }
    vips_error_clear();
    return mean;
  }
};

// The three sizes a first visit wants, from one decode: each has its
// class's size by the rule, turned as shown, and is about what its own
// class's maker makes of the photo alone.
TEST_F(TogetherTest, ThreeSizesFromOneDecodeMatchThoseMadeOneByOne) {
  for (int orientation : {1, 6}) {
    const std::string photo = "p" + std::to_string(orientation) + ".jpg";
    const std::string stem = "together" + std::to_string(orientation);
    ASSERT_TRUE(SaveDetailedPhoto(photo, 480, 3000, 2000, orientation));
    const std::optional<std::vector<ThumbnailOutcome>> outcomes = MakeTogether(photo, stem);
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(*outcomes, std::vector<ThumbnailOutcome>(3, ThumbnailOutcome::Ready));
    for (const CThumbnailMaker::Wanted& wanted : Classes(stem)) {
      SCOPED_TRACE(wanted.thumbnailName);
      const bool swap = orientation == 6;
      const ThumbnailSize size =
          FitThumbnail(swap ? 2000 : 3000, swap ? 3000 : 2000, wanted.sizeClass.box, wanted.sizeClass.box);
      EXPECT_EQ(ImageSize(Tile(wanted.thumbnailName)), (PixelSize{size.width, size.height}));
      EXPECT_LE(ReadImageFacts(Tile(wanted.thumbnailName)).orientation, 1);
      const std::string alone = "alone_" + wanted.thumbnailName;
      ASSERT_EQ(CThumbnailMaker(*m_site.decode, m_home.Path("thumbnail"), wanted.sizeClass).Make(Photo(photo), alone),
                ThumbnailOutcome::Ready);
      const double difference = Difference(Tile(wanted.thumbnailName), Tile(alone));
      EXPECT_GE(difference, 0);
      EXPECT_LT(difference, 5);
    }
  }
}

// Whatever is not a plain JPEG larger than every box is left to the
// classes' own makers, untouched; one already made leaves the other two to
// be made together; a photo cut short gives none, and is remembered.
TEST_F(TogetherTest, OnlyPlainLargeJpegsAreMadeTogether) {
  m_home.MakeDir("albums/a1");
  TestImage png(3000, 2000, {10, 200, 30});
  ASSERT_TRUE(png.Save(Photo("p.png")));
  EXPECT_FALSE(MakeTogether("p.png", "png"));
  TestImage small(400, 300, {10, 200, 30});
  ASSERT_TRUE(small.Save(Photo("small.jpg")));
  EXPECT_FALSE(MakeTogether("small.jpg", "small")) << "the 480 box holds it as it is";
  EXPECT_FALSE(MakeTogether("missing.jpg", "missing"));
  EXPECT_FALSE(std::ifstream(Tile("png_1.jpg")).good());
  EXPECT_FALSE(std::ifstream(Tile("small_w240.jpg")).good());

  ASSERT_TRUE(SaveDetailedPhoto("p.jpg", 480, 2000, 1500));
  ASSERT_EQ(
      CThumbnailMaker(*m_site.decode, m_home.Path("thumbnail"), *TileClass(480)).Make(Photo("p.jpg"), "made_w480.jpg"),
      ThumbnailOutcome::Ready);
  const std::optional<std::vector<ThumbnailOutcome>> rest = MakeTogether("p.jpg", "made");
  ASSERT_TRUE(rest);
  EXPECT_EQ(*rest, std::vector<ThumbnailOutcome>(3, ThumbnailOutcome::Ready));
  EXPECT_EQ(ImageSize(Tile("made_1.jpg")), (PixelSize{48, 36}));
  EXPECT_EQ(ImageSize(Tile("made_w240.jpg")), (PixelSize{240, 180}));

  std::ifstream in(Photo("p.jpg"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  m_home.WriteFile("albums/a1/cut.jpg", bytes.substr(0, bytes.size() / 2));
  const std::optional<std::vector<ThumbnailOutcome>> cut = MakeTogether("cut.jpg", "cut");
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, std::vector<ThumbnailOutcome>(3, ThumbnailOutcome::None));
  EXPECT_FALSE(MakeTogether("cut.jpg", "cut")) << "remembered: its makers answer at once";
  EXPECT_EQ(CThumbnailMaker(*m_site.decode, m_home.Path("thumbnail")).Make(Photo("cut.jpg"), "cut_1.jpg"),
            ThumbnailOutcome::None);
}

}  // namespace
}  // namespace velto::test

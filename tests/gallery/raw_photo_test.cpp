// Camera raw files: the thumbnail comes from the preview the camera
// embedded, turned as the camera was held, or from the raw data developed
// at half size; a raw file that is none, or claims a sensor no camera has,
// gets the icon.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gallery/media/DecodeService.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/media/PhotoFile.h"
#include "gallery/media/RawPreview.h"
#include "gallery/media/ThumbnailFailures.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "gallery/view/ViewDetails.h"
#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestRaws.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

class RawPhotoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartImageLibrary()); }
  std::string Jpeg(int width, int height) {
    TestImage image(width, height, {200, 40, 40});
    EXPECT_TRUE(image.Save(m_dir.Path("preview.jpg")));
    return m_dir.ReadFile("preview.jpg");
  }
  // The thumbnail keeps the full source name and adds .jpg, so plain.dng becomes plain.dng.jpg;
  // Thumbnail() builds the same path.
  ThumbnailOutcome Make(const std::string& name, const std::string& bytes) {
    m_dir.WriteFile("photos/" + name, bytes);
    return m_maker.Make(m_dir.Path("photos/" + name), name + ".jpg");
  }
  std::string Thumbnail(const std::string& name) const { return m_dir.Path("thumbnail/" + name + ".jpg"); }

  TempDir m_dir;
  CRawHelper m_raw{RawHelperPath()};
  CDecodeService m_decode;
  CThumbnailMaker m_maker{m_decode, m_dir.Path("thumbnail"), kListingThumbnail, &m_raw};
};

TEST_F(RawPhotoTest, ThumbnailComesFromTheEmbeddedPreviewTurnedAsTheCameraWasHeld) {
  const std::string preview = Jpeg(320, 240);
  struct Case {
    const char* name;
    std::uint16_t orientation;
    PixelSize size;
  };
  // The 320 by 240 preview shrinks to 48 by 36. Orientations 6 and 8 are quarter turns and swap
  // the sides to 36 by 48, while 3 is a half turn and keeps them.
  for (const Case& c : {Case{"plain.dng", 1, {48, 36}}, Case{"upright.dng", 6, {36, 48}},
                        Case{"upside.dng", 3, {48, 36}}, Case{"as-nikon.NEF", 8, {36, 48}}}) {
    EXPECT_EQ(Make(c.name, DngBytes(64, 48, preview, 320, 240, c.orientation)), ThumbnailOutcome::Ready) << c.name;
    EXPECT_EQ(ImageSize(Thumbnail(c.name)), c.size) << c.name;
    const std::vector<double> pixel = PixelAt(Thumbnail(c.name), 12, 12);
    // An assertion, because the lines below index into the vector.
    ASSERT_EQ(pixel.size(), 3u) << c.name;
    // The tolerance leaves room for JPEG loss, as the colour is compressed once in the preview and
    // again in the thumbnail.
    EXPECT_NEAR(pixel[0], 200, 16) << c.name << ": the preview's red, not the raw data's grey";
    EXPECT_NEAR(pixel[1], 40, 16) << c.name;
  }
}

// The details panel's pixel size is the raw picture's, as the camera was
// held: neither the preview's nor what the TIFF loader sees first.
TEST_F(RawPhotoTest, PixelSizeIsTheRawPicturesTurnedAsTheCameraWasHeld) {
  const std::string preview = Jpeg(320, 240);
  struct Case {
    const char* name;
    std::uint16_t orientation;
    const char* pixels;
  };
  for (const Case& c : {Case{"plain.dng", 1, "64 \u00d7 48"}, Case{"upright.dng", 6, "48 \u00d7 64"},
                        Case{"bare.dng", 1, "400 \u00d7 300"}}) {
    const bool bare = std::string(c.name) == "bare.dng";
    m_dir.WriteFile("photos/" + std::string(c.name),
                    bare ? DngBytes(400, 300, "") : DngBytes(64, 48, preview, 320, 240, c.orientation));
    const std::string list =
        DetailsList(m_dir.Path("photos/" + std::string(c.name)), {"", false, &m_raw, &m_decode.RequestChildren()});
    EXPECT_NE(list.find(std::string("<dd data-key=pixels>") + c.pixels + "</dd>"), std::string::npos)
        << c.name << ": " << list;
  }
  m_dir.WriteFile("photos/cut.dng", "II*\0 not a raw file");
  EXPECT_EQ(DetailsList(m_dir.Path("photos/cut.dng"), {"", false, &m_raw, &m_decode.RequestChildren()})
                .find("data-key=pixels"),
            std::string::npos);
}

TEST_F(RawPhotoTest, RawFileWithoutAPreviewIsDevelopedAtHalfSize) {
  // The empty string means no preview. Half of 400 by 300 is 200 by 150, still well above the
  // thumbnail's 48 by 36.
  EXPECT_EQ(Make("bare.dng", DngBytes(400, 300, "")), ThumbnailOutcome::Ready);
  EXPECT_EQ(ImageSize(Thumbnail("bare.dng")), (PixelSize{48, 36}));
}

TEST_F(RawPhotoTest, FilesThatAreNoRawGetTheIconAndAreRemembered) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string absurd = DngBytes(64, 48, "");
  // The raw directory's width and height, claimed a hundred thousand each.
  for (std::size_t at : {std::size_t{8 + 2 + 12 * 1 + 8}, std::size_t{8 + 2 + 12 * 2 + 8}}) {
    absurd.replace(at, 4, CTiffWriter::Long(100000));
  }
  const std::vector<Case> cases = {
      {"words.cr2", "no raw file at all"},
      {"cut.dng", DngBytes(400, 300, "").substr(0, 200)},
      {"absurd.dng", absurd},
      {"tiff-only.arw", std::string("II*\0\x08\0\0\0\0\0\0\0\0\0", 14)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Make(c.name, c.bytes), ThumbnailOutcome::None) << c.name;
    EXPECT_FALSE(std::filesystem::exists(Thumbnail(c.name))) << c.name;
    CPhotoFile file;
    ASSERT_EQ(file.Open(m_dir.Path("photos/" + std::string(c.name))), PhotoRead::Read);
    EXPECT_TRUE(m_decode.Failures().Failed(m_dir.Path("photos/" + std::string(c.name)), file.Stamp())) << c.name;
  }
  // A photo under a raw file's name is still a photo.
  EXPECT_EQ(Make("really-a-jpeg.nef", Jpeg(300, 200)), ThumbnailOutcome::Ready);
  EXPECT_EQ(ImageSize(Thumbnail("really-a-jpeg.nef")), (PixelSize{48, 32}));
}

// Without the helper a raw file gets the icon, and is tried again once the
// helper is there; its absence is told once, not for every photo.
TEST_F(RawPhotoTest, WithoutTheHelperRawFilesGetTheIconAndTheLogSaysSoOnce) {
  std::vector<std::string> lines;
  const CRawHelper missing(m_dir.Path("nowhere/velto-raw"), [&](const std::string& line) { lines.push_back(line); });
  const CThumbnailMaker maker(m_decode, m_dir.Path("thumbnail"), kListingThumbnail, &missing);
  const std::string dng = DngBytes(64, 48, Jpeg(320, 240), 320, 240);
  for (const char* name : {"one.dng", "two.nef"}) {
    m_dir.WriteFile(std::string("photos/") + name, dng);
    EXPECT_EQ(maker.Make(m_dir.Path(std::string("photos/") + name), std::string(name) + ".jpg"),
              ThumbnailOutcome::None);
  }
  int width = 0, height = 0;
  EXPECT_FALSE(missing.PixelSize(m_dir.Path("photos/one.dng"), m_decode.RequestChildren(), width, height));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(m_dir.Path("nowhere/velto-raw")), std::string::npos) << lines[0];
  EXPECT_EQ(m_maker.Make(m_dir.Path("photos/one.dng"), "one.dng.jpg"), ThumbnailOutcome::Ready);
}

// Whatever the helper does on a file, a crash by a signal, a lie about its
// answer or running on for ever, the caller gets no picture and goes on.
TEST_F(RawPhotoTest, AHelperThatCrashesOrLiesCostsOnlyItsThumbnail) {
  struct Case {
    const char* name;
    const char* script;
  };
  const Case cases[] = {
      {"crash", "kill -SEGV $$"},
      {"abort", "kill -ABRT $$"},
      {"garbage", "printf 'jpeg 99999 1 5\\nab'"},
      {"long-answer", "head -c 100000000 /dev/zero"},
      {"failure", "exit 3"},
  };
  const std::string dng = DngBytes(64, 48, Jpeg(320, 240), 320, 240);
  m_dir.WriteFile("photos/good.dng", dng);
  for (const Case& c : cases) {
    const std::string helper =
        m_dir.WriteFile(std::string("helpers/") + c.name, std::string("#!/bin/sh\n") + c.script + "\n");
    ASSERT_EQ(::chmod(helper.c_str(), 0755), 0);
    const CRawHelper broken(helper);
    CPhotoFile file;
    ASSERT_EQ(file.Open(m_dir.Path("photos/good.dng")), PhotoRead::Read);
    RawAnswer answer;
    EXPECT_EQ(broken.Picture(file.Descriptor(), dng.size(), 0, m_decode.RequestChildren(), answer),
              RawResult::Undecodable)
        << c.name;
    int width = 0, height = 0;
    EXPECT_FALSE(broken.PixelSize(m_dir.Path("photos/good.dng"), m_decode.RequestChildren(), width, height)) << c.name;
  }
  // The real helper still reads it.
  EXPECT_EQ(m_maker.Make(m_dir.Path("photos/good.dng"), "good.dng.jpg"), ThumbnailOutcome::Ready);
}

TEST(RawNameTest, CameraRawKindsAreKnownByName) {
  for (const char* name :
       {"a.dng", "b.CR2", "c.cr3", "d.nef", "e.NRW", "f.arw", "g.orf", "h.rw2", "i.raf", "j.pef", "k.srw"})
    EXPECT_TRUE(IsRawName(name)) << name;
  for (const char* name : {"a.jpg", "dng", "a.dng.txt", "a.raw"}) EXPECT_FALSE(IsRawName(name)) << name;
}

}  // namespace
}  // namespace velto::test

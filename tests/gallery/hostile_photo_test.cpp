// Files that a photo's name promises but its bytes do not keep, and photos
// that change while they are read: each gets its icon or a thumbnail, read
// once, and a failure is not tried again until the file changes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gallery/media/DecodeService.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/media/PhotoFile.h"
#include "gallery/media/ThumbnailFailures.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "tests/gallery/HostileFiles.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

constexpr ThumbnailOutcome kReady = ThumbnailOutcome::Ready;
constexpr ThumbnailOutcome kNone = ThumbnailOutcome::None;

class HostilePhotoTest : public ::testing::Test {
 protected:
  std::string Photo(const std::string& name) const { return m_dir.Path("photos/" + name); }
  std::string Write(const std::string& name, const std::string& bytes) {
    return m_dir.WriteFile("photos/" + name, bytes);
  }
  // The bytes of a real photo of that size, in the format of the suffix.
  std::string PhotoBytes(const std::string& suffix, int width, int height) {
    const std::string path = m_dir.Path("made" + suffix);
    TestImage image(width, height, {90, 160, 60});
    EXPECT_TRUE(image.Save(path)) << suffix;
    return m_dir.ReadFile("made" + suffix);
  }
  ThumbnailOutcome Make(const std::string& name) { return m_maker.Make(Photo(name), name + ".jpg"); }
  bool Made(const std::string& name) const { return std::filesystem::exists(m_dir.Path("thumbnail/" + name + ".jpg")); }

  TempDir m_dir;
  CDecodeService m_decode;
  CThumbnailMaker m_maker{m_decode, m_dir.Path("thumbnail"), kListingThumbnail};
};

TEST_F(HostilePhotoTest, FilesThatAreNotPhotosGetTheIconWhateverTheirName) {
  ASSERT_TRUE(StartImageLibrary());
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"svg.png", CostlySvg()},
      {"pdf.png", SmallPdf()},
      {"ppm.jpg", "P6\n100 100\n255\n" + std::string(30000, '\x40')},
      {"text.gif", "this is not a photo"},
  };
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    EXPECT_EQ(Make(c.name), kNone) << c.name;
    EXPECT_FALSE(Made(c.name)) << c.name;
  }
  // Nor does the library's own sniffing reach their loaders any more.
  for (const Case& c : {cases[0], cases[1], cases[2]}) {
    VipsImage* image = vips_image_new_from_buffer(c.bytes.data(), c.bytes.size(), "", nullptr);
    EXPECT_EQ(image, nullptr) << c.name;
    if (image) g_object_unref(image);
    vips_error_clear();
  }
}

TEST_F(HostilePhotoTest, EveryPhotoFormatIsDecodedFromItsSignature) {
  // Named wrongly on purpose: the bytes choose the loader.
  const std::vector<std::pair<std::string, std::string>> photos = {
      {"jpeg.png", PhotoBytes(".jpg", 300, 200)},   {"png.jpg", PhotoBytes(".png", 300, 200)},
      {"gif.jpg", PhotoBytes(".gif", 300, 200)},    {"webp.jpg", PhotoBytes(".webp", 300, 200)},
      {"tiff.jpg", PhotoBytes(".tif", 300, 200)},   {"avif.jpg", PhotoBytes(".avif", 300, 200)},
      {"heic.jpg", PhotoBytes(".heic", 300, 200)},  {"jxl.jpg", PhotoBytes(".jxl", 300, 200)},
      {"bmp.jpg", BmpBytes(300, 200, 90, 160, 60)},
  };
  for (const auto& [name, bytes] : photos) {
    Write(name, bytes);
    EXPECT_EQ(Make(name), kReady) << name;
    EXPECT_EQ(ImageSize(m_dir.Path("thumbnail/" + name + ".jpg")), (PixelSize{48, 32})) << name;
    const std::vector<double> pixel = PixelAt(m_dir.Path("thumbnail/" + name + ".jpg"), 24, 16);
    ASSERT_EQ(pixel.size(), 3u) << name;
    EXPECT_NEAR(pixel[0], 90, 12) << name;
    EXPECT_NEAR(pixel[1], 160, 12) << name;
    EXPECT_NEAR(pixel[2], 60, 12) << name;
  }
}

TEST_F(HostilePhotoTest, TiffWithManyPagesIsRefusedBeforeItsDirectoriesAreRead) {
  Write("three.tif", ManyPageTiff(3, 300, 200));
  EXPECT_EQ(Make("three.tif"), kReady);
  EXPECT_EQ(ImageSize(m_dir.Path("thumbnail/three.tif.jpg")), (PixelSize{48, 32}));

  Write("many.tif", ManyPageTiff(400000, 8, 8));
  ResetPeakResident();
  const std::size_t before = StatusBytes("VmRSS");
  EXPECT_EQ(Make("many.tif"), kNone);
  const std::size_t peak = StatusBytes("VmHWM");
  // The file itself is 46 MB; its 400,000 directories read by the decoder
  // took about 1.4 KB each on top.
  EXPECT_LE(peak, before + 64 * kMiB) << "peak " << peak / kMiB << " MiB, before " << before / kMiB << " MiB";
  EXPECT_FALSE(Made("many.tif"));
}

TEST_F(HostilePhotoTest, TruncatedPhotoGetsTheIconNotAHalfThumbnail) {
  for (const char* suffix : {".jpg", ".png", ".webp", ".gif", ".heic", ".jxl"}) {
    const std::string bytes = PhotoBytes(suffix, 600, 400);
    const std::string name = std::string("half") + suffix;
    Write(name, bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(Make(name), kNone) << suffix;
  }
}

TEST_F(HostilePhotoTest, SparseFileIsRefusedWithoutReadingItsZeros) {
  // 2 GiB of nothing behind a JPEG's first bytes: beyond the whole budget.
  const std::string huge = Write("huge.jpg", "\xFF\xD8\xFF\xE0");
  ASSERT_EQ(::truncate(huge.c_str(), std::int64_t{2} << 30), 0);
  std::size_t read = BytesRead();
  EXPECT_EQ(Make("huge.jpg"), kNone);
  EXPECT_LT(BytesRead() - read, std::size_t{1} << 16);

  // A valid small photo followed by 200 MiB of zeros: within the budget,
  // but far larger than 300 by 200 pixels need. Read once, then remembered.
  const std::string padded = Write("padded.jpg", PhotoBytes(".jpg", 300, 200));
  ASSERT_EQ(::truncate(padded.c_str(), std::int64_t{200} << 20), 0);
  EXPECT_EQ(Make("padded.jpg"), kNone);
  read = BytesRead();
  EXPECT_EQ(Make("padded.jpg"), kNone);
  EXPECT_LT(BytesRead() - read, std::size_t{1} << 16) << "the remembered failure was read again";
  EXPECT_FALSE(Made("padded.jpg"));
}

TEST_F(HostilePhotoTest, FailureIsRememberedUntilThePhotoChanges) {
  const std::string broken = Write("p.jpg", "\xFF\xD8\xFF\xE0 but nothing of a photo follows");
  EXPECT_EQ(Make("p.jpg"), kNone);
  FileStamp stamp;
  {
    CPhotoFile file;
    ASSERT_EQ(file.Open(broken), PhotoRead::Read);
    stamp = file.Stamp();
  }
  EXPECT_TRUE(m_decode.Failures().Failed(broken, stamp));
  const std::size_t read = BytesRead();
  EXPECT_EQ(Make("p.jpg"), kNone);
  EXPECT_LT(BytesRead() - read, std::size_t{4096}) << "the remembered failure was read again";  // /proc/self/io itself

  // The same name, written anew: tried again, and made.
  Write("p.jpg", PhotoBytes(".jpg", 300, 200));
  EXPECT_EQ(Make("p.jpg"), kReady);
}

TEST_F(HostilePhotoTest, FifoIsNeverOpenedForReading) {
  m_dir.MakeDir("photos");
  ASSERT_EQ(::mkfifo(Photo("fifo.jpg").c_str(), 0644), 0);
  // No writer: a blocking open would wait for ever.
  CPhotoFile file;
  EXPECT_EQ(file.Open(Photo("fifo.jpg")), PhotoRead::NotRegular);
  EXPECT_EQ(Make("fifo.jpg"), kNone);
}

TEST_F(HostilePhotoTest, PhotoWrittenWhileItIsReadIsNotKept) {
  const std::string path = Write("p.jpg", PhotoBytes(".jpg", 300, 200));
  CPhotoFile file;
  ASSERT_EQ(file.Open(path), PhotoRead::Read);
  std::vector<unsigned char> bytes;
  {
    std::ofstream more(path, std::ios::app | std::ios::binary);
    more << "more";
  }
  EXPECT_EQ(file.ReadAll(std::size_t{1} << 30, bytes), PhotoRead::Changed);
  EXPECT_TRUE(bytes.empty());

  // Replaced by another file meanwhile: the open one is still read whole.
  CPhotoFile replaced;
  ASSERT_EQ(replaced.Open(path), PhotoRead::Read);
  const std::string other = m_dir.WriteFile("other.jpg", "other");
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  EXPECT_EQ(replaced.ReadAll(std::size_t{1} << 30, bytes), PhotoRead::Read);
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(replaced.Stamp().size));
  EXPECT_EQ(replaced.ReadAll(bytes.size() - 1, bytes), PhotoRead::TooLarge);
}

}  // namespace
}  // namespace velto::test

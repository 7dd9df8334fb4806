// Two photos whose listing thumbnails share one name, as specified (one
// file name in two albums, written in the same second), asked for over a
// real server: each gets tiles, screen-sized photos and video posters of
// its own pixels, while the listing's 48 px name stays the classic one.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestVideos.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

// 2007-12-03 14:15:09 UTC, to the nanosecond for both.
constexpr timespec kWritten{1196691309, 250000000};
// "%04d%02d%02d%02d%02d%02d_%05d_1.jpg" of that second and "IMG_0001.jpg".
constexpr const char* kClassicName = "20071203141509_08304_1.jpg";

const std::vector<double> kRed{220, 30, 30};
const std::vector<double> kBlue{30, 30, 220};

class SharedClassicName : public ::testing::Test {
 protected:
  void SetUp() override {
    m_a = m_gallery.Home().MakeDir("albums/a");
    m_b = m_gallery.Home().MakeDir("albums/b");
    m_gallery.SetAlbums({{"A", m_a}, {"B", m_b}});
    ASSERT_TRUE(m_gallery.Start());
  }
  static void SetWritten(const std::string& path) {
    const timespec times[2] = {kWritten, kWritten};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }
  void SavePhotos(const std::string& name) {
    for (const auto& [folder, colour] : {std::pair{m_a, kRed}, std::pair{m_b, kBlue}}) {
      TestImage image(1600, 1200, colour);
      ASSERT_TRUE(image.Save(folder + "/" + name));
      SetWritten(folder + "/" + name);
    }
  }
  std::optional<HttpResponse> Get(const std::string& target) { return GetWithin(m_gallery.Port(), target, 60000); }
  // The centre pixel of the JPEG sent at that address; empty for anything else.
  std::vector<double> CentreOf(const std::string& address) {
    std::optional<HttpResponse> picture = Get(address);
    if (!picture || picture->status != 200 || picture->body.rfind("\xFF\xD8\xFF", 0) != 0) return {};
    const std::string file = m_gallery.Home().WriteFile("fetched.jpg", picture->body);
    const PixelSize size = ImageSize(file);
    return PixelAt(file, size.width / 2, size.height / 2);
  }
  // Red for album A's, blue for album B's, and nothing else.
  void ExpectEachItsOwn(const std::string& name, const std::vector<std::string>& queries) {
    for (const std::string& query : queries) {
      for (const char* album : {"A", "B"}) {
        const std::string address = std::string("/view/") + album + "/" + name + query;
        const std::vector<double> pixel = CentreOf(address);
        ASSERT_GE(pixel.size(), 3u) << address;
        const bool red = album[0] == 'A';
        EXPECT_GT(red ? pixel[0] - pixel[2] : pixel[2] - pixel[0], 100) << address << " shows another photo";
      }
    }
  }

  GalleryServer m_gallery;
  std::string m_a, m_b;
};

TEST_F(SharedClassicName, EachPhotoGetsTilesAndScreenSizesOfItsOwn) {
  ASSERT_NO_FATAL_FAILURE(SavePhotos("IMG_0001.jpg"));
  ExpectEachItsOwn("IMG_0001.jpg", {"?size=240", "?size=480", "?size=720", "?fit=1024", "?fit=1500"});
  // The grid's tiles ask for the same addresses once more: still apart.
  for (const char* album : {"A", "B"}) {
    std::optional<HttpResponse> grid = Get(std::string("/view/") + album + "/");
    ASSERT_TRUE(grid);
    EXPECT_NE(grid->body.find("IMG_0001.jpg?size=240"), std::string::npos) << album;
  }
  ExpectEachItsOwn("IMG_0001.jpg", {"?size=240"});
}

// The specified name, shared: both listings show one file.
TEST_F(SharedClassicName, TheListingsThumbnailKeepsItsClassicName) {
  ASSERT_NO_FATAL_FAILURE(SavePhotos("IMG_0001.jpg"));
  for (const char* album : {"A", "B"}) {
    std::optional<HttpResponse> listing = Get(std::string("/") + album + "/?action=lt");
    ASSERT_TRUE(listing);
    EXPECT_NE(listing->body.find(std::string("/thumbnail/") + kClassicName), std::string::npos) << album;
  }
  EXPECT_EQ(ImageSize(m_gallery.Home().Path(std::string("thumbnail/") + kClassicName)), (PixelSize{48, 36}));
}

TEST_F(SharedClassicName, EachVideoGetsPostersOfItsOwn) {
  if (!HaveVideoTools()) GTEST_SKIP() << "ffmpeg is not installed";
  for (const auto& [folder, colour] : {std::pair{m_a, "red"}, std::pair{m_b, "blue"}}) {
    const std::string path = folder + "/clip.mp4";
    ASSERT_TRUE(MakeVideo(path, std::string("color=c=") + colour + ":size=640x360:duration=1", H264()));
    SetWritten(path);
  }
  // The grid makes its videos' first posters itself.
  for (const char* album : {"A", "B"}) ASSERT_TRUE(Get(std::string("/view/") + album + "/")) << album;
  ExpectEachItsOwn("clip.mp4", {"?size=240", "?size=480"});
}

}  // namespace
}  // namespace velto::test

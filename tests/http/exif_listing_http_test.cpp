// A folder of progressive camera photos listed over a real server: each
// listing thumbnail comes from the camera's thumbnail in the photo's EXIF
// block (blue where the photo is red), at its classic address, in the 48 px
// box at the photo's shape and turned as the photo is shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/thumbnails/PhotoThumbnailName.h"
#include "tests/gallery/ExifThumbnails.h"
#include "tests/gallery/TestImages.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

TEST(ExifListing, AProgressivePhotosListingThumbnailComesFromItsCameraThumbnail) {
  GalleryServer gallery;
  const TempDir& home = gallery.Home();
  const std::string folder = home.MakeDir("albums/camera");
  TestImage image(1600, 1200, {255, 0, 0});
  image.Fill(0, 0, 160, 1200, {0, 255, 0});
  ASSERT_TRUE(image.Save(home.Path("photo.jpg[strip,interlace]")));
  const std::vector<unsigned char> photo = FileBytes(home.Path("photo.jpg"));
  const std::vector<unsigned char> thumbnail = Picture(home, "thumb.jpg", 160, 120, {0, 0, 255});
  const struct {
    const char* name;
    int orientation;
    PixelSize size;
  } cases[] = {{"upright.jpg", 1, {48, 36}}, {"turned.jpg", 6, {36, 48}}};
  for (const auto& c : cases) {
    const std::vector<unsigned char> bytes = WithExifThumbnail(photo, c.orientation, thumbnail);
    home.WriteFile(folder + "/" + c.name, std::string(bytes.begin(), bytes.end()));
  }
  gallery.SetAlbums({{"camera", folder}});
  ASSERT_TRUE(gallery.Start());

  std::optional<HttpResponse> listing = GetWithin(gallery.Port(), "/camera/?action=lt", 60000);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->status, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string address = "/thumbnail/" + PhotoThumbnailName(EntryOf(folder, c.name));
    EXPECT_NE(listing->body.find(address), std::string::npos) << address << " is the classic one";
    std::optional<HttpResponse> picture = GetWithin(gallery.Port(), address, 60000);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->status, 200) << address;
    const std::string file = home.WriteFile(std::string("fetched-") + c.name, picture->body);
    const PixelSize size = ImageSize(file);
    EXPECT_EQ(size, c.size);
    EXPECT_TRUE(Blue(PixelAt(file, size.width * 3 / 4, size.height * 3 / 4))) << "made from the camera's thumbnail";
    // The photo's left side is on top when it is turned clockwise.
    const std::vector<double> strip =
        c.orientation == 6 ? PixelAt(file, size.width / 2, 1) : PixelAt(file, 1, size.height / 2);
    EXPECT_TRUE(Green(strip)) << "turned as the photo is shown";
  }
}

}  // namespace
}  // namespace velto::test

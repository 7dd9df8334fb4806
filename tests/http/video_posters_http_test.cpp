// A folder of a phone's and a camera's media listed through the real
// server: videos get posters, HEIC, JPEG XL and raw photos thumbnails, each a
// real JPEG of the rule's size; broken videos get their icon, remembered,
// a video that stalls its helper costs the listing only the helper's time,
// and the server stays up throughout.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gallery/Site.h"
#include "gallery/media/PhotoFile.h"
#include "gallery/media/ThumbnailFailures.h"
#include "gallery/media/video/VideoPoster.h"
#include "platform/ChildProcess.h"
#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestRaws.h"
#include "tests/gallery/TestVideos.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

class VideoPostersOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveVideoTools()) GTEST_SKIP() << "ffmpeg is not installed";
    m_folder = m_gallery->Home().MakeDir("albums/a");
    m_gallery->SetAlbums({{"a", m_folder}});
    ASSERT_TRUE(m_gallery->Start());
  }
  std::optional<HttpResponse> Get(const std::string& target, int timeoutMs = 60000) {
    return GetWithin(m_gallery->Port(), target, timeoutMs);
  }
  void Photo(const std::string& name, int width, int height) {
    TestImage image(width, height, {90, 160, 60});
    ASSERT_TRUE(image.Save(m_folder + "/" + name)) << name;
  }
  // The picture a listing shows in the cell of that entry.
  static std::string PictureOf(const std::string& listing, const std::string& name) {
    const std::size_t cell = listing.find("alt=\"" + name + "\r\n");
    if (cell == std::string::npos) return "";
    const std::size_t src = listing.find("src=\"", cell);
    if (src == std::string::npos) return "";
    return listing.substr(src + 5, listing.find('"', src + 5) - src - 5);
  }
  // The size of the JPEG the server sends at that address; none for anything else.
  PixelSize JpegAt(const std::string& address) {
    std::optional<HttpResponse> picture = Get(address);
    if (!picture || picture->status != 200 || picture->body.rfind("\xFF\xD8\xFF", 0) != 0) return {};
    return ImageSize(m_gallery->Home().WriteFile("fetched.jpg", picture->body));
  }
  bool Remembered(const std::string& name) const {
    CPhotoFile file;
    const std::string path = m_folder + "/" + name;
    return file.Open(path) == PhotoRead::Read && m_gallery->Site().decode->Failures().Failed(path, file.Stamp());
  }

  std::unique_ptr<GalleryServer> m_gallery = std::make_unique<GalleryServer>();
  std::string m_folder;
};

TEST_F(VideoPostersOverHttp, PhoneAndCameraMediaGetPostersAndThumbnailsAndBrokenOnesTheirIcon) {
  const std::string clip = "testsrc=duration=2:rate=25:size=";
  ASSERT_TRUE(MakeVideo(m_folder + "/h264.mp4", clip + "640x360", H264()));
  ASSERT_TRUE(MakeVideo(m_folder + "/vp9.webm", clip + "320x240", Vp9()));
  ASSERT_TRUE(MakeVideo(m_folder + "/-dash.mp4", clip + "240x320", H264()));
  Photo("phone.heic", 300, 200);
  Photo("new.jxl", 200, 300);
  Photo("preview.jpg", 320, 240);
  m_gallery->Home().WriteFile("albums/a/camera.dng",
                              DngBytes(64, 48, m_gallery->Home().ReadFile(m_folder + "/preview.jpg"), 320, 240));
  const std::string h264 = m_gallery->Home().ReadFile(m_folder + "/h264.mp4");
  m_gallery->Home().WriteFile("albums/a/truncated.mp4", h264.substr(0, h264.size() / 2));
  m_gallery->Home().WriteFile("albums/a/empty.mov", "");
  m_gallery->Home().WriteFile("albums/a/video.jpg", h264);
  m_gallery->Home().WriteFile("albums/a/words.mkv", "not a video, only words");

  std::optional<HttpResponse> listing = Get("/a/?action=lt");
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->status, 200);
  struct Made {
    const char* name;
    PixelSize size;
  };
  for (const Made& made : {Made{"h264.mp4", {48, 27}}, Made{"vp9.webm", {48, 36}}, Made{"-dash.mp4", {36, 48}},
                           Made{"phone.heic", {48, 32}}, Made{"new.jxl", {32, 48}}, Made{"camera.dng", {48, 36}}}) {
    const std::string picture = PictureOf(listing->body, made.name);
    EXPECT_EQ(picture.rfind("/thumbnail/", 0), 0u) << made.name << ": " << picture;
    EXPECT_EQ(JpegAt(picture), made.size) << made.name;
  }
  for (const char* broken : {"truncated.mp4", "empty.mov", "video.jpg", "words.mkv"}) {
    EXPECT_EQ(PictureOf(listing->body, broken).rfind("/icons/", 0), 0u) << broken;
  }
  for (const char* broken : {"truncated.mp4", "video.jpg", "words.mkv"}) EXPECT_TRUE(Remembered(broken)) << broken;

  // Videos stay files to view and download, played from the original.
  EXPECT_NE(listing->body.find("checkdv('vp9.webm'"), std::string::npos);
  // Browsers ask a video's original for the open-ended ranges they play from.
  std::optional<HttpResponse> part = m_gallery->Exchange("GET /a/vp9.webm HTTP/1.1\r\nRange: bytes=100-\r\n\r\n");
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->Header("content-type"), "video/webm");
  EXPECT_EQ(part->body.size() + 100, m_gallery->Home().ReadFile(m_folder + "/vp9.webm").size());

  // The next listing finds the same, without any helper left running.
  std::optional<HttpResponse> again = Get("/a/?action=lt");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, listing->body);
  EXPECT_EQ(m_gallery->Site().decode->RequestChildren().Running(), 0u);
}

TEST_F(VideoPostersOverHttp, VideoThatStallsItsHelperCostsTheListingOnlyTheHelpersTime) {
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(
        MakeVideo(m_folder + "/v" + std::to_string(i) + ".mp4", "testsrc=duration=2:rate=25:size=320x240", H264()));
  }
  // No request is in flight: the site's service may be replaced.
  m_gallery->Site().decode = std::make_shared<CDecodeService>(DecodeServiceOptions{.videoTimeLimitMs = 1});
  const auto start = std::chrono::steady_clock::now();
  std::optional<HttpResponse> listing = Get("/a/?action=lt");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->status, 200);
  EXPECT_LT(seconds, 30.0) << "a generous bound: only a stall fails it";
  EXPECT_EQ(Occurrences(listing->body, "/thumbnail/"), 0u);
  EXPECT_EQ(m_gallery->Site().decode->RequestChildren().Running(), 0u);
  // Remembered: the helpers' time is not spent again on the next listing.
  std::optional<HttpResponse> again = Get("/a/?action=lt");
  ASSERT_TRUE(again);
  EXPECT_EQ(Occurrences(again->body, "/thumbnail/"), 0u);
  EXPECT_TRUE(Remembered("v0.mp4"));
  EXPECT_EQ(Get("/a/v0.mp4")->status, 200) << "the server is up";
}

}  // namespace
}  // namespace velto::test

// Video posters: a frame a tenth of the way in, scaled by the thumbnail
// rule to a real JPEG, with the duration beside it; broken, hostile and
// stalling videos get the icon, remembered, and leave no child behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "gallery/media/DecodeService.h"
#include "gallery/media/FileKinds.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/media/PhotoFile.h"
#include "gallery/media/ThumbnailFailures.h"
#include "gallery/media/video/VideoFormat.h"
#include "gallery/media/video/VideoPoster.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "platform/ChildProcess.h"
#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestVideos.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

// Real videos, made with ffmpeg in a temporary folder, go through the thumbnail maker, and the
// tests check the JPEG left on disk, the duration kept for it and the memory of failures. The
// fixture ties these together by one name: `Make` writes `videos/<name>`, `Poster` makes
// `thumbnail/<name>.jpg`, and `Remembered` looks the same video up among the decode service's
// failures. That memory belongs to one service, so a test that needs other limits builds a second
// one. The last two tests need neither fixture nor ffmpeg: they hand byte strings to the container
// check and the frame parser.
constexpr ThumbnailOutcome kReady = ThumbnailOutcome::Ready;
constexpr ThumbnailOutcome kNone = ThumbnailOutcome::None;

// Takes the first list by value, so the caller's options stay as they were; `more` goes in at the
// end with its order kept, because each ffmpeg flag must be followed by its own value.
std::vector<std::string> With(std::vector<std::string> options, const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

class VideoPosterTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the bodies can count on
  // both the video tools and the image library.
  void SetUp() override {
    if (!HaveVideoTools()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(StartImageLibrary());
  }
  std::string Video(const std::string& name) const { return m_dir.Path("videos/" + name); }
  bool Make(const std::string& name, const std::string& source, const std::vector<std::string>& options) {
    m_dir.MakeDir("videos");
    return MakeVideo(Video(name), source, options);
  }
  // The poster keeps the video's extension in its name, `h264.mp4` giving `h264.mp4.jpg`, so
  // videos that differ only in extension do not share a poster.
  ThumbnailOutcome Poster(const std::string& name) { return m_maker.Make(Video(name), name + ".jpg"); }
  std::string PosterPath(const std::string& name) const { return m_dir.Path("thumbnail/" + name + ".jpg"); }
  bool Remembered(const std::string& name) { return Remembered(name, m_decode); }
  // Failures are looked up by path and stamp together, so the file is opened first to get the
  // stamp it has now. A file that cannot be read counts as not remembered.
  bool Remembered(const std::string& name, CDecodeService& decode) const {
    CPhotoFile file;
    return file.Open(Video(name)) == PhotoRead::Read && decode.Failures().Failed(Video(name), file.Stamp());
  }

  // The order of these fields matters: the maker is built from the service and a path in the
  // folder, so both must come before it, and they are destroyed after it.
  TempDir m_dir;
  CDecodeService m_decode;
  CThumbnailMaker m_maker{m_decode, m_dir.Path("thumbnail"), kListingThumbnail};
};

TEST_F(VideoPosterTest, EveryVideoKindGetsAPosterOfTheRuleSizeAndItsDuration) {
  struct Case {
    const char* name;
    const char* size;
    std::vector<std::string> options;
    // The expected poster, the shown frame scaled to fit a 48 by 48 box: 640x360 is scaled by
    // 48/640, which gives 48x27, and 240x320 by 48/320, which gives 36x48.
    PixelSize poster;
  };
  const std::vector<Case> cases = {
      {"h264.mp4", "640x360", H264(), {48, 27}},
      {"vp9.webm", "320x240", Vp9(), {48, 36}},
      {"portrait.mov", "240x320", H264(), {36, 48}},
      {"wide.mkv", "400x100", H264(), {48, 12}},
      {"mpeg4.avi", "320x240", {"-c:v", "mpeg4"}, {48, 36}},
      {"phone.m4v", "320x240", With(H264(), {"-f", "mp4"}), {48, 36}},
      {"-y.mp4", "320x240", H264(), {48, 36}},                                     // a name that looks like an option
      {"anamorphic.mp4", "160x240", With(H264(), {"-vf", "setsar=2"}), {48, 36}},  // shown 320 wide
      {"tiny.webm", "32x24", Vp9(), {32, 24}},  // fits: the poster is the frame itself
  };
  std::vector<ThumbnailJob> jobs;
  for (const Case& c : cases) {
    ASSERT_TRUE(Make(c.name, std::string("testsrc=duration=2:rate=25:size=") + c.size, c.options)) << c.name;
    jobs.push_back({Video(c.name), std::string(c.name) + ".jpg"});
  }
  // All videos go in as one page of jobs. Each job gets its own result and duration, read back
  // below by the same index as its case.
  m_maker.MakeAll(jobs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(jobs[i].result, kReady) << c.name;
    EXPECT_EQ(ImageSize(PosterPath(c.name)), c.poster) << c.name;
    // The tolerance of 100 ms leaves room for containers that round the length or count the last
    // frame differently.
    EXPECT_NEAR(static_cast<double>(jobs[i].durationMs), 2000, 100) << c.name;
    // The duration is asked for by the poster's name, not the video's, and must be the very number
    // the job reported.
    EXPECT_EQ(m_maker.Duration(std::string(c.name) + ".jpg"), jobs[i].durationMs) << c.name;
  }
  // Found again: no helper runs, the duration comes from beside the poster.
  std::vector<ThumbnailJob> again = {{Video("h264.mp4"), "h264.mp4.jpg"}};
  m_maker.MakeAll(again);
  EXPECT_EQ(again[0].result, kReady);
  EXPECT_EQ(again[0].durationMs, jobs[0].durationMs);
  EXPECT_EQ(m_decode.RequestChildren().Running(), 0u);
}

// With 25 frames a second, `-g 10` puts key frames at most 0.4 s apart. A tenth of ten seconds is
// 1 s, and the last key frame up to there lies after the change at 0.5 s, so it is blue. Taking
// the first frame instead would give red.
TEST_F(VideoPosterTest, PosterIsTheKeyFrameATenthOfTheWayIn) {
  // Half a second of red, then blue, a key frame every 0.4 s as a phone
  // writes them: the key frame before a tenth of ten seconds is blue.
  ASSERT_TRUE(Make("red-then-blue.mp4",
                   "color=c=red:s=320x240:d=0.5:r=25[a];color=c=blue:s=320x240:d=9.5:r=25[b];[a][b]concat=n=2[out0]",
                   With(H264(), {"-g", "10"})));
  ASSERT_EQ(Poster("red-then-blue.mp4"), kReady);
  // The point 24, 18 is the middle of the 48 by 36 poster. The bounds below are loose because
  // video and JPEG coding both shift pure colours a little.
  const std::vector<double> pixel = PixelAt(PosterPath("red-then-blue.mp4"), 24, 18);
  ASSERT_EQ(pixel.size(), 3u);
  EXPECT_LT(pixel[0], 60);
  EXPECT_GT(pixel[2], 190);
  EXPECT_NEAR(static_cast<double>(m_maker.Duration("red-then-blue.mp4.jpg")), 10000, 100);
}

TEST_F(VideoPosterTest, BrokenAndHostileVideosGetTheIconAndAreRemembered) {
  ASSERT_TRUE(Make("good.mp4", "testsrc=duration=2:rate=25:size=320x240", H264()));
  const std::string good = m_dir.ReadFile(Video("good.mp4"));
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The playlist and concat texts are formats ffmpeg can follow to other files, here a local one.
  // They must fail like plain text does, even under a video's name.
  const std::vector<Case> cases = {
      {"truncated.mp4", good.substr(0, good.size() / 2)},
      {"text.mp4", "this is not a video at all"},
      {"playlist.mp4", "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n"},
      {"concat.mkv", "ffconcat version 1.0\nfile '/etc/passwd'\n"},
      {"header-only.webm", std::string("\x1A\x45\xDF\xA3", 4) + std::string(60, '\0')},
      {"photo.mov", m_dir.ReadFile(Video("good.mp4")).substr(0, 0) + "\xFF\xD8\xFF\xE0 a photo's start"},
  };
  for (const Case& c : cases) {
    m_dir.WriteFile("videos/" + std::string(c.name), c.bytes);
    EXPECT_EQ(Poster(c.name), kNone) << c.name;
    // A failure must leave no file at the poster's path, or a later request could take it for a
    // finished poster.
    EXPECT_FALSE(std::filesystem::exists(PosterPath(c.name))) << c.name;
    EXPECT_TRUE(Remembered(c.name)) << c.name;
  }
  // An empty file is no video; a video named as a photo is no photo.
  m_dir.WriteFile("videos/empty.mov", "");
  EXPECT_EQ(Poster("empty.mov"), kNone);
  m_dir.WriteFile("videos/video.jpg", good);
  EXPECT_EQ(Poster("video.jpg"), kNone);
  EXPECT_FALSE(std::filesystem::exists(PosterPath("video.jpg")));
  EXPECT_EQ(m_decode.RequestChildren().Running(), 0u);
}

TEST_F(VideoPosterTest, VideoThatOutlastsItsTimeIsKilledAndRemembered) {
  ASSERT_TRUE(Make("slow.mp4", "testsrc=duration=2:rate=25:size=320x240", H264()));
  ASSERT_TRUE(Make("fine.mp4", "testsrc=duration=2:rate=25:size=320x240", H264()));
  // One millisecond is too short for a helper to start and decode a frame, so the time limit is
  // sure to strike. The other options keep their defaults.
  CDecodeService hurried(DecodeServiceOptions{.videoTimeLimitMs = 1});
  const CThumbnailMaker maker{hurried, m_dir.Path("thumbnail"), kListingThumbnail};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(maker.Make(Video("slow.mp4"), "slow.mp4.jpg"), kNone);
  // Five seconds is far more than the limit needs, which keeps a busy machine from failing the
  // test while still catching a wait for a stuck child.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_EQ(hurried.RequestChildren().Running(), 0u);
  EXPECT_TRUE(Remembered("slow.mp4", hurried));
  EXPECT_EQ(maker.Make(Video("slow.mp4"), "slow.mp4.jpg"), kNone) << "remembered, not tried again";
  EXPECT_EQ(hurried.RequestChildren().Running(), 0u);
  // The memory is the hurried service's: another, given the time, makes it.
  EXPECT_FALSE(Remembered("slow.mp4"));
  EXPECT_EQ(Poster("slow.mp4"), kReady);
  EXPECT_EQ(Poster("fine.mp4"), kReady);
}

// Lengthening a file with `truncate` adds a hole that reads as zeros, so on file systems with
// sparse files the eight gigabytes take almost no disk space.
TEST_F(VideoPosterTest, HugeVideoIsNeverReadByTheServerItself) {
  ASSERT_TRUE(Make("huge.mp4", "testsrc=duration=2:rate=25:size=320x240", H264()));
  // Eight gigabytes of nothing behind a real video: far beyond the
  // decode budget, and no reason to read any of it here.
  ASSERT_EQ(::truncate(Video("huge.mp4").c_str(), std::int64_t{8} << 30), 0);
  // Taken after the video is made and lengthened, so that the difference below covers the poster
  // alone.
  const std::size_t read = BytesRead();
  const auto start = std::chrono::steady_clock::now();
  const ThumbnailOutcome outcome = Poster("huge.mp4");
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
  // Either outcome will do: this test is about the time taken and the bytes read, not about
  // whether the lengthened file still gives a frame.
  EXPECT_TRUE(outcome == kReady || outcome == kNone);
  // What is read here is the helpers' frames and answers through their
  // pipes, a few hundred kilobytes each, never the gigabytes of the file.
  EXPECT_LT(BytesRead() - read, std::size_t{8} << 20);
  EXPECT_EQ(m_decode.RequestChildren().Running(), 0u);
}

TEST(VideoFormatTest, ContainersAreToldByTheirFirstBytes) {
  struct Case {
    std::string start;
    VideoContainer container;
  };
  // Lengths are given because a plain literal would end at its first zero byte. The literals are
  // split after the size byte because `f` is a hex digit, and `\x20f` would be read as one longer
  // escape. `ftyp` and `RIFF` alone do not decide: the four letters at byte 8 tell a film from a
  // HEIF photo, and AVI from WebP.
  const std::vector<Case> cases = {
      {std::string("\0\0\0\x20"
                   "ftypisom\0\0\x02\0",
                   16),
       VideoContainer::IsoMedia},
      {std::string("\0\0\0\x14"
                   "ftypqt  \0\0\0\0",
                   16),
       VideoContainer::IsoMedia},
      {std::string("\0\0\0\x08"
                   "wide\0\0\0\0",
                   12),
       VideoContainer::IsoMedia},
      {std::string("\0\0\0\x1C"
                   "ftypheic\0\0\0\0",
                   16),
       VideoContainer::None},  // a HEIF photo
      {std::string("\0\0\0\x1C"
                   "ftypavif\0\0\0\0",
                   16),
       VideoContainer::None},
      {"\x1A\x45\xDF\xA3\x01\0\0\0", VideoContainer::Matroska},
      {std::string("RIFF\0\0\0\0AVI LIST", 16), VideoContainer::Avi},
      {std::string("RIFF\0\0\0\0WEBPVP8 ", 16), VideoContainer::None},
      {"#EXTM3U\n", VideoContainer::None},
      {"", VideoContainer::None},
  };
  for (const Case& c : cases) EXPECT_EQ(VideoContainerOf(c.start), c.container) << c.start.substr(4, 8);
  for (const char* name : {"a.mp4", "b.M4V", "c.mov", "d.WebM", "e.mkv", "f.avi"}) EXPECT_TRUE(IsVideoName(name));
  // The extension must be the last thing in the path and have its dot: `mp4` has none, and in
  // `a.mp4/b` it belongs to a folder.
  for (const char* name : {"a.mp3", "mp4", "a.mp4/b", "a.jpg", "a.mp4.txt"}) EXPECT_FALSE(IsVideoName(name));
}

TEST(VideoFormatTest, OnlyAWholeEightBitPpmIsAFrame) {
  VideoFrame frame;
  // Two by one pixels of three bytes each make the six bytes that must follow the header exactly.
  // The 16 is the limit that the 17 pixel wide case below goes over.
  EXPECT_TRUE(ParsePpm("P6\n2 1\n255\n" + std::string(6, 'x'), 16, frame));
  EXPECT_EQ(frame.width, 2);
  EXPECT_EQ(frame.height, 1);
  EXPECT_EQ(frame.rgb.size(), 6u);
  // Apart from the first two, which are a byte short and a byte long, and the last, cut off inside
  // its header, each case has just the data its header calls for. So 12 bytes fit two pixels of 16
  // bit samples, and 51 fit 17 pixels, and only the depth, the kind, the zero width or the size
  // can be the reason to refuse.
  for (const std::string& bad :
       {"P6\n2 1\n255\n" + std::string(5, 'x'), "P6\n2 1\n255\n" + std::string(7, 'x'),
        "P6\n2 1\n65535\n" + std::string(12, 'x'), "P5\n2 1\n255\n" + std::string(2, 'x'),
        "P6\n0 1\n255\n" + std::string(""), "P6\n17 1\n255\n" + std::string(51, 'x'), std::string("P6\n2")}) {
    VideoFrame rejected;
    EXPECT_FALSE(ParsePpm(bad, 16, rejected)) << bad.substr(0, 12);
  }
}

}  // namespace
}  // namespace velto::test

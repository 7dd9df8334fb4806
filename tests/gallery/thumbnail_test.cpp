// Thumbnails made from real photos in a temporary home: the size rule over a
// sweep of sizes, white under transparency, EXIF orientation, the cache by
// name, whole files only, and the answers for photos that give none.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gallery/finding/NameChecksum.h"
#include "gallery/media/DecodeBudget.h"
#include "gallery/media/DecodeService.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "tests/gallery/GalleryPageFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/WaitUntil.h"

namespace velto {
// The test library finds this by the namespace of its argument, so it has to stand in velto beside
// the enum, not in velto::test.
inline void PrintTo(ThumbnailOutcome outcome, std::ostream* out) {
  // The enum's value is the index, so the names must stay in the order of the enumerators.
  constexpr const char* kNames[] = {"Ready", "PhotoItself", "None", "NoSuchPhoto"};
  *out << kNames[static_cast<int>(outcome)];
}
}  // namespace velto

namespace velto::test {
namespace {

constexpr ThumbnailOutcome kReady = ThumbnailOutcome::Ready;
constexpr ThumbnailOutcome kItself = ThumbnailOutcome::PhotoItself;
constexpr ThumbnailOutcome kNone = ThumbnailOutcome::None;
constexpr ThumbnailOutcome kNoPhoto = ThumbnailOutcome::NoSuchPhoto;

class ThumbnailTest : public GalleryPageTest {
 protected:
  ThumbnailOutcome Make(const std::string& photo, const std::string& name) { return m_maker.Make(photo, name); }
  std::string Photo(const std::string& name) const { return m_home.Path("albums/a1/" + name); }
  std::string Thumbnail(const std::string& name) const { return m_home.Path("thumbnail/" + name); }
  // Saves a solid grey photo of that size under albums/a1/.
  std::string SavePhoto(const std::string& name, int width, int height) {
    m_home.MakeDir("albums/a1");
    TestImage image(width, height, {128, 128, 128});
    EXPECT_TRUE(image.Save(Photo(name))) << name;
    // The name may end in save options such as "[interlace]". They stay in the returned path, and
    // a caller that wants the file itself has to cut them off.
    return Photo(name);
  }
  std::vector<std::string> ThumbnailFolder() const {
    std::vector<std::string> names;
    // Throws when the folder does not exist, so a test expecting an empty list also needs the
    // folder to be there. The iteration order is unspecified, hence the sort.
    for (const auto& entry : std::filesystem::directory_iterator(m_home.Path("thumbnail")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  CDecodeService m_decode;
  CThumbnailMaker m_maker{m_decode, m_home.Path("thumbnail"), kListingThumbnail};
};

// The rule as the listing's users see it: a photo larger than 48 by 48 is
// scaled to fit, sides truncated, and a side of 2 or less gives none.
struct Expected {
  ThumbnailOutcome result;
  PixelSize size;
};
// Works the rule out independently of the maker. For 300 by 200 the height is 200 * 48 / 300 = 32.
// Truncation sets the limit for flat photos: 300 by 18 gives 2.88, cut to 2, and so no thumbnail,
// while 300 by 19 gives 3. Equal sides take the second branch, so 49 by 49 becomes 48 by 48.
Expected ExpectedThumbnail(int w, int h) {
  if (w <= 48 && h <= 48) return {kItself, {}};
  PixelSize size = w > h ? PixelSize{48, h * 48 / w} : PixelSize{w * 48 / h, 48};
  if (size.width <= 2 || size.height <= 2) return {kNone, {}};
  return {kReady, size};
}

TEST(NameChecksumTest, InternetChecksumOfTheBytes) {
  // The bytes are summed as little-endian 16-bit words, the odd last byte as a word of its own:
  // 0x6261 + 0x0063 = 0x62c4, whose complement 0x9d3b is 40251.
  EXPECT_EQ(NameChecksum("abc"), 40251);
  // An empty sum is 0, and its complement 0xffff.
  EXPECT_EQ(NameChecksum(""), 65535);
  // RFC 1071's example, summed as little-endian words: its checksum
  // 0x220d with the bytes swapped; the sum carries twice.
  EXPECT_EQ(NameChecksum(std::string_view("\x00\x01\xf2\x03\xf4\xf5\xf6\xf7", 8)), 0x0d22);
  // Needs the carry folded twice: 0xffff + 0xffff + 0x0001 = 0x1ffff, which folds to 0x10000 and
  // then to 1, with the complement 0xfffe.
  EXPECT_EQ(NameChecksum(std::string_view("\xff\xff\xff\xff\x01", 5)), 0xfffe);
}

TEST_F(ThumbnailTest, SizeRuleOverASweepOfPhotos) {
  struct Case {
    int width, height;
  };
  std::vector<Case> cases = {{40, 30},   {48, 48},   {49, 49},     {1000, 10},  {1000, 100},
                             {300, 200}, {200, 300}, {3000, 2000}, {2000, 3001}};
  for (int h = 1; h <= 200; ++h) cases.push_back({300, h});
  for (const Case& c : cases) {
    const std::string tag = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::string name = "t" + tag + ".jpg";
    const Expected expected = ExpectedThumbnail(c.width, c.height);
    EXPECT_EQ(Make(SavePhoto(tag + ".jpg", c.width, c.height), name), expected.result) << tag;
    if (expected.result == kReady) {
      EXPECT_EQ(ImageSize(Thumbnail(name)), expected.size) << tag;
    } else {
      EXPECT_FALSE(std::filesystem::exists(Thumbnail(name))) << tag;
    }
  }
  // Only the thumbnails themselves are left behind.
  for (const std::string& name : ThumbnailFolder()) EXPECT_TRUE(name.ends_with(".jpg")) << name;
}

TEST_F(ThumbnailTest, EveryPhotoFormatScalesToTheSameSize) {
  for (const char* suffix : {".png", ".webp", ".avif", ".gif", ".tif", ".jpg[interlace]"}) {
    std::string file = std::string("p") + suffix;
    std::string path = SavePhoto(file, 300, 200);
    // The options are not part of the file's name on disk. Without a bracket, find gives npos and
    // the whole path is kept.
    path = path.substr(0, path.find('['));
    EXPECT_EQ(Make(path, file + ".jpg"), kReady) << suffix;
    EXPECT_EQ(ImageSize(Thumbnail(file + ".jpg")), (PixelSize{48, 32})) << suffix;
  }
}

// A PNG goes through the image library, a plain JPEG through libjpeg
// alone: both keep each of the photo's two resolutions.
TEST_F(ThumbnailTest, ThumbnailIsAnEightBitRgbJpegWithThePhotosResolution) {
  m_home.MakeDir("albums/a1");
  for (const char* name : {"dpi.png", "dpi.jpg"}) {
    TestImage image(400, 300, {10, 200, 30});
    image.SetResolution(300 / 25.4, 150 / 25.4);
    ASSERT_TRUE(image.Save(Photo(name)));
    const std::string thumbnail = std::string(name) + ".jpg";
    ASSERT_EQ(Make(Photo(name), thumbnail), kReady) << name;
    ImageFacts facts = ReadImageFacts(Thumbnail(thumbnail));
    EXPECT_EQ(facts.loader, "jpegload") << name;
    EXPECT_EQ(facts.bands, 3) << name;
    EXPECT_EQ(facts.format, VIPS_FORMAT_UCHAR) << name;
    EXPECT_NEAR(facts.xres * 25.4, 300, 0.5) << name;
    EXPECT_NEAR(facts.yres * 25.4, 150, 0.5) << name;
  }
}

TEST_F(ThumbnailTest, GreyPhotoGivesAnRgbThumbnail) {
  m_home.MakeDir("albums/a1");
  TestImage image(100, 100, {90});
  ASSERT_TRUE(image.Save(Photo("grey.jpg")));
  ASSERT_EQ(Make(Photo("grey.jpg"), "grey.jpg"), kReady);
  EXPECT_EQ(ReadImageFacts(Thumbnail("grey.jpg")).bands, 3);
}

TEST_F(ThumbnailTest, TransparencyBecomesWhite) {
  m_home.MakeDir("albums/a1");
  // The transparent half is black underneath: dropping the alpha band without blending would leave
  // it black instead of white.
  TestImage image(200, 200, {0, 0, 0, 0});
  image.Fill(100, 0, 100, 200, {0, 0, 255, 255});
  ASSERT_TRUE(image.Save(Photo("alpha.png")));
  ASSERT_EQ(Make(Photo("alpha.png"), "alpha.jpg"), kReady);
  EXPECT_EQ(ReadImageFacts(Thumbnail("alpha.jpg")).bands, 3);
  // The thumbnail is 48 by 48 with the colour edge at 24. Both points lie 16 pixels from it, clear
  // of the blur of scaling and JPEG; the bounds below leave room for compression loss.
  std::vector<double> left = PixelAt(Thumbnail("alpha.jpg"), 8, 24);
  std::vector<double> right = PixelAt(Thumbnail("alpha.jpg"), 40, 24);
  ASSERT_EQ(left.size(), 3u);
  ASSERT_EQ(right.size(), 3u);
  for (double v : left) EXPECT_GE(v, 245);
  EXPECT_LE(right[0], 30);
  EXPECT_GE(right[2], 220);
}

TEST_F(ThumbnailTest, ThumbnailIsTurnedAsTheBrowserShowsThePhoto) {
  m_home.MakeDir("albums/a1");
  // Stored 300 by 200, red left and blue right; orientation 6 shows it
  // turned a quarter clockwise: 200 by 300, red on top.
  TestImage image(300, 200, {255, 0, 0});
  image.Fill(150, 0, 150, 200, {0, 0, 255});
  image.SetOrientation(6);
  ASSERT_TRUE(image.Save(Photo("turned.jpg")));
  ASSERT_EQ(Make(Photo("turned.jpg"), "turned.jpg"), kReady);
  // The shown width gives 200 * 48 / 300 = 32. Scaling the stored sides would give 48 by 32.
  EXPECT_EQ(ImageSize(Thumbnail("turned.jpg")), (PixelSize{32, 48}));
  std::vector<double> top = PixelAt(Thumbnail("turned.jpg"), 16, 4);
  std::vector<double> bottom = PixelAt(Thumbnail("turned.jpg"), 16, 43);
  ASSERT_EQ(top.size(), 3u);
  ASSERT_EQ(bottom.size(), 3u);
  EXPECT_GE(top[0], 200);
  EXPECT_LE(top[2], 60);
  EXPECT_GE(bottom[2], 200);
  EXPECT_LE(bottom[0], 60);
  // The thumbnail carries no orientation of its own to be applied again.
  EXPECT_EQ(ReadImageFacts(Thumbnail("turned.jpg")).orientation, 1);

  // The rule applies to the shown sides: 1000 by 40 stored is 40 by 1000.
  TestImage thin(1000, 40, {0, 128, 0});
  thin.SetOrientation(8);
  ASSERT_TRUE(thin.Save(Photo("thin.jpg")));
  // The shown width would be 40 * 48 / 1000, cut to 1, which is below the smallest side allowed.
  EXPECT_EQ(Make(Photo("thin.jpg"), "thin.jpg"), kNone);
  TestImage tall(1000, 100, {0, 128, 0});
  tall.SetOrientation(5);
  ASSERT_TRUE(tall.Save(Photo("tall.jpg")));
  ASSERT_EQ(Make(Photo("tall.jpg"), "tall.jpg"), kReady);
  // Shown as 100 by 1000, so the width is 100 * 48 / 1000 = 4.8, cut to 4. With the orientation
  // ignored it would be 48 by 4.
  EXPECT_EQ(ImageSize(Thumbnail("tall.jpg")), (PixelSize{4, 48}));
}

// The class is a value: its box is the one the maker scales into, and the
// listing's class is today's 48 px box with today's names.
TEST_F(ThumbnailTest, SizeClassGivesTheBox) {
  EXPECT_EQ(kListingThumbnail.box, 48);
  DirectoryEntry photo;
  photo.name = "abc";
  photo.writeTime = TicksSince1601(1196691309, 0);  // 2007-12-03 14:15:09 UTC
  // Wherever the photo is: two of one name written in one second share it.
  for (const char* path : {"/albums/a/abc", "/albums/b/abc"})
    EXPECT_EQ(kListingThumbnail.name(path, photo), "20071203141509_40251_1.jpg") << path;

  SavePhoto("p.jpg", 300, 200);
  const ThumbnailClass wider{100, kListingThumbnail.name};
  CThumbnailMaker maker(m_decode, m_home.Path("thumbnail"), wider);
  EXPECT_EQ(maker.Make(Photo("p.jpg"), "wide.jpg"), kReady);
  EXPECT_EQ(ImageSize(Thumbnail("wide.jpg")), (PixelSize{100, 66}));
  EXPECT_EQ(maker.Make(SavePhoto("small.jpg", 90, 60), "small.jpg"), kItself);
}

// A small photo a browser cannot show is no thumbnail of itself: it is
// copied into a JPEG at its own size.
TEST_F(ThumbnailTest, ASmallPhotoOfAKindBrowsersCannotShowBecomesAJpeg) {
  const ThumbnailClass wider{100, kListingThumbnail.name};
  CThumbnailMaker maker(m_decode, m_home.Path("thumbnail"), wider);
  for (const char* name : {"small.heic", "small.jxl", "small.tif"}) {
    SavePhoto(name, 90, 60);
    const std::string thumbnail = std::string(name) + ".jpg";
    EXPECT_EQ(maker.Make(Photo(name), thumbnail), kReady) << name;
    EXPECT_EQ(ImageSize(Thumbnail(thumbnail)), (PixelSize{90, 60})) << name;
  }
  SavePhoto("small.webp", 90, 60);
  EXPECT_EQ(maker.Make(Photo("small.webp"), "small.webp.jpg"), kItself) << "browsers show webp";
}

TEST_F(ThumbnailTest, ThumbnailIsFoundByNameSoARewrittenPhotoGetsANewFile) {
  SavePhoto("p.jpg", 300, 200);
  ASSERT_EQ(Make(Photo("p.jpg"), "20200101000000_11111_1.jpg"), kReady);
  const std::string first = m_home.ReadFile(Thumbnail("20200101000000_11111_1.jpg"));
  ASSERT_FALSE(first.empty());

  SavePhoto("p.jpg", 200, 300);
  // The old name is the cached file, unchanged; the new name is made anew.
  EXPECT_EQ(Make(Photo("p.jpg"), "20200101000000_11111_1.jpg"), kReady);
  EXPECT_EQ(m_home.ReadFile(Thumbnail("20200101000000_11111_1.jpg")), first);
  EXPECT_EQ(ImageSize(Thumbnail("20200101000000_11111_1.jpg")), (PixelSize{48, 32}));
  ASSERT_EQ(Make(Photo("p.jpg"), "20200101000007_11111_1.jpg"), kReady);
  EXPECT_EQ(ImageSize(Thumbnail("20200101000007_11111_1.jpg")), (PixelSize{32, 48}));
  EXPECT_EQ(ThumbnailFolder(), (std::vector<std::string>{"20200101000000_11111_1.jpg", "20200101000007_11111_1.jpg"}));
}

TEST_F(ThumbnailTest, ThumbnailAppearsWholeByRenameNeverWrittenInPlace) {
  SavePhoto("p.jpg", 300, 200);
  m_home.MakeDir("thumbnail");
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, m_home.Path("thumbnail").c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO), 0);

  // Several makers of the same thumbnail at once: each answers 0.
  std::vector<std::thread> makers;
  std::atomic<int> made{0};
  for (int i = 0; i < 6; ++i) {
    makers.emplace_back([&] {
      CThumbnailMaker maker(m_decode, m_home.Path("thumbnail"));
      if (maker.Make(Photo("p.jpg"), "p.jpg") == kReady) ++made;
    });
  }
  for (std::thread& maker : makers) maker.join();
  EXPECT_EQ(made, 6);

  std::vector<char> events(64 * 1024);
  ssize_t length = read(watch, events.data(), events.size());
  close(watch);
  ASSERT_GT(length, 0);
  int renamedIn = 0;
  for (ssize_t at = 0; at < length;) {
    auto* event = reinterpret_cast<inotify_event*>(events.data() + at);
    std::string name = event->len ? event->name : "";
    if (name == "p.jpg") {
      EXPECT_TRUE(event->mask & IN_MOVED_TO) << "the thumbnail was written in place: mask " << event->mask;
      renamedIn += (event->mask & IN_MOVED_TO) != 0;
    }
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  EXPECT_GE(renamedIn, 1);
  EXPECT_EQ(ThumbnailFolder(), (std::vector<std::string>{"p.jpg"}));
  EXPECT_EQ(ImageSize(Thumbnail("p.jpg")), (PixelSize{48, 32}));
}

TEST_F(ThumbnailTest, PhotosThatGiveNoThumbnail) {
  m_home.WriteFile("albums/a1/broken.jpg", "this is not a photo");
  m_home.WriteFile("albums/a1/empty.jpg", "");
  m_home.MakeDir("albums/a1/folder.jpg");
  // Opening a pipe for reading blocks until someone writes to it, so a maker that opened this one
  // would hang the test.
  ASSERT_EQ(mkfifo(Photo("fifo.jpg").c_str(), 0644), 0);
  EXPECT_EQ(Make(Photo("fifo.jpg"), "fifo.jpg"), kNone);  // answered, never opened
  SavePhoto("p.jpg", 300, 200);
  // The photo is a good one, so these two refusals are due to the thumbnail name: one leads out of
  // the folder, the other starts with a dot.
  EXPECT_EQ(Make(Photo("p.jpg"), "../p.jpg"), kNone);
  EXPECT_EQ(Make(Photo("p.jpg"), ".hidden.jpg"), kNone);
  EXPECT_EQ(Make(Photo("broken.jpg"), "broken.jpg"), kNone);
  EXPECT_EQ(Make(Photo("empty.jpg"), "empty.jpg"), kNone);
  EXPECT_EQ(Make(Photo("folder.jpg"), "folder.jpg"), kNone);
  // A photo that is not there has its own answer, distinct from one that exists but cannot be
  // decoded.
  EXPECT_EQ(Make(Photo("missing.jpg"), "missing.jpg"), kNoPhoto);
  EXPECT_TRUE(ThumbnailFolder().empty());
}

TEST_F(ThumbnailTest, EscapedPathIsDecodedFirst) {
  SavePhoto("my photo.jpg", 300, 200);
  EXPECT_EQ(Make(m_home.Path("albums/a1/my%20photo.jpg"), "space.jpg"), kReady);
  EXPECT_EQ(ImageSize(Thumbnail("space.jpg")), (PixelSize{48, 32}));
  // "%2X" is not a valid escape, since X is no hexadecimal digit, and the answer is the one for a
  // missing photo.
  EXPECT_EQ(Make(m_home.Path("albums/a1/my%2Xphoto.jpg"), "bad.jpg"), kNoPhoto);
}

TEST_F(ThumbnailTest, UnwritableThumbnailFolderGivesTheIcon) {
  SavePhoto("p.jpg", 300, 200);
  // A plain file takes the folder's place, so the photo decodes well but its thumbnail cannot be
  // stored.
  m_home.WriteFile("thumbnail", "a file where the folder belongs");
  EXPECT_EQ(Make(Photo("p.jpg"), "p.jpg"), kNone);
}

TEST_F(ThumbnailTest, PhotoTooLargeForTheDecodeBudgetAloneGivesTheIcon) {
  m_home.MakeDir("albums/a1");
  TestImage image(1000, 1000, {128, 128, 128});
  ASSERT_TRUE(image.Save(Photo("progressive.jpg[interlace]")));
  ASSERT_TRUE(image.Save(Photo("baseline.jpg")));
  // A progressive JPEG keeps every coefficient of the full photo, about
  // 3 MB here; a baseline one decodes at an eighth in little memory. Both
  // also hold their file's bytes and a megabyte for the header's work.
  CDecodeBudget& budget = m_decode.RequestBudget();
  const std::size_t limit = budget.Limit();
  budget.SetLimit(std::size_t{3} << 20);
  ThumbnailOutcome progressive = Make(Photo("progressive.jpg"), "progressive.jpg");
  ThumbnailOutcome baseline = Make(Photo("baseline.jpg"), "baseline.jpg");
  budget.SetLimit(limit);
  EXPECT_EQ(progressive, kNone);
  EXPECT_EQ(baseline, kReady);
  EXPECT_EQ(Make(Photo("progressive.jpg"), "progressive.jpg"), kReady);
}

TEST_F(ThumbnailTest, PageOfThumbnailsMatchesMakingThemOneByOne) {
  std::vector<ThumbnailJob> jobs;
  const std::vector<std::pair<int, int>> sizes = {{300, 200}, {40, 30},     {1000, 10}, {640, 480}, {200, 300},
                                                  {49, 49},   {2000, 1500}, {300, 7},   {120, 900}};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    std::string file = "p" + std::to_string(i) + ".jpg";
    SavePhoto(file, sizes[i].first, sizes[i].second);
    jobs.push_back({Photo(file), "page_" + file, kNone});
  }
  m_home.WriteFile("albums/a1/broken.jpg", "not a photo");
  jobs.push_back({Photo("broken.jpg"), "page_broken.jpg", kNone});
  jobs.push_back({Photo("gone.jpg"), "page_gone.jpg", kNone});
  // One already cached: used unchanged, whatever it holds.
  m_home.WriteFile("thumbnail/page_cached.jpg", "cached");
  jobs.push_back({Photo("p0.jpg"), "page_cached.jpg", kNone});
  jobs.push_back({Photo("p0.jpg"), "page_p0.jpg", kNone});  // the same thumbnail twice in a page

  m_maker.MakeAll(jobs);
  for (const ThumbnailJob& job : jobs) {
    std::string single = "one_" + job.thumbnailName.substr(5);
    EXPECT_EQ(job.result, Make(job.filePath, single)) << job.thumbnailName;
    if (job.result == kReady && job.thumbnailName != "page_cached.jpg") {
      EXPECT_EQ(m_home.ReadFile(Thumbnail(job.thumbnailName)), m_home.ReadFile(Thumbnail(single))) << job.thumbnailName;
    }
  }
  EXPECT_EQ(m_home.ReadFile(Thumbnail("page_cached.jpg")), "cached");
  std::vector<ThumbnailOutcome> results;
  for (const ThumbnailJob& job : jobs) results.push_back(job.result);
  EXPECT_EQ(results, (std::vector<ThumbnailOutcome>{kReady, kItself, kNone, kReady, kReady, kReady, kReady, kNone,
                                                    kReady, kNone, kNoPhoto, kReady, kReady}));
}

// A waiter cannot get in before the release, even when woken by a change
// that leaves it no room.
TEST(DecodeBudgetTest, DecodeThatDoesNotFitWaitsForTheOthers) {
  CDecodeBudget budget(100, 8);
  EXPECT_FALSE(budget.Acquire(101));
  ASSERT_TRUE(budget.Acquire(60));
  std::atomic<bool> got{false};
  std::thread waiter([&] { got = budget.Acquire(50); });
  EXPECT_TRUE(WaitUntil([&] { return budget.Waits() >= 1; }));
  EXPECT_FALSE(got);
  const std::size_t waits = budget.Waits();
  budget.SetLimit(100);  // wakes it to look again
  EXPECT_TRUE(WaitUntil([&] { return budget.Waits() > waits; }));
  EXPECT_FALSE(got);
  budget.Release(60);
  waiter.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(budget.InUse(), 50u);
}

TEST(DecodeBudgetTest, DecodeWaitsForAFreeSlot) {
  CDecodeBudget budget(100, 2);
  ASSERT_TRUE(budget.Acquire(1));
  ASSERT_TRUE(budget.Acquire(1));
  std::atomic<bool> got{false};
  std::thread waiter([&] { got = budget.Acquire(1); });
  EXPECT_TRUE(WaitUntil([&] { return budget.Waits() >= 1; }));
  EXPECT_FALSE(got);
  budget.Release(1);
  waiter.join();
  EXPECT_TRUE(got);
}

}  // namespace
}  // namespace velto::test

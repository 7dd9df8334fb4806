// Folder listings through the real server while its photos are hostile or
// changing: rewritten in place, renamed formats, a TIFF of many pages, a
// FIFO swapped in, a sparse file. In each, every listing answers, the
// server stays up, its memory stays within the decode budget plus a fixed
// overhead, and no thumbnail is written that is not a whole one.
//
// VELTO_REWRITE_SECONDS sets how long each format's rewrite race runs
// (2 s unless set).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gallery/media/DecodeService.h"
#include "gallery/Site.h"
#include "tests/gallery/HostileFiles.h"
#include "tests/gallery/TestImages.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/ProcessMemory.h"

namespace velto::test {
namespace {

// Beyond the budget: the decode threads' stacks and libvips state, and what the
// allocator keeps between decodes.
constexpr std::size_t kFixedOverhead = 160 * kMiB;

// Falls back to 2.0 when the variable is unset, zero, negative or not a number, since atof gives 0
// for text it cannot read: "0.5" runs a race for half a second, "abc" for two.
double RewriteSeconds() {
  const char* seconds = std::getenv("VELTO_REWRITE_SECONDS");
  return seconds && std::atof(seconds) > 0 ? std::atof(seconds) : 2.0;
}

// As a program that rewrites a file in place does it: truncate, then write.
void RewriteInPlace(const std::string& path, const std::string& bytes) {
  // Opening with "wb" cuts the file to zero bytes at once, so until fclose a reader can find it
  // empty or partly written. The inode stays the same, so a reader that already has the file open
  // sees it shrink.
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// The peak resident memory from construction on, against the bound.
class MemoryBound {
 public:
  // budget: the limit of the decodes that requests ask for.
  explicit MemoryBound(std::size_t budget)
      : m_nBudget(budget), m_nBefore((ResetPeakResident(), StatusBytes("VmRSS"))) {}
  void Check(const char* what) const {
    const std::size_t peak = StatusBytes("VmHWM");
    std::printf("%s: peak resident %zu MiB over %zu MiB before\n", what, (peak - std::min(peak, m_nBefore)) / kMiB,
                m_nBefore / kMiB);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow and quarantine are not the decoder's
    EXPECT_LE(peak, m_nBefore + m_nBudget + kFixedOverhead) << what;
#endif
  }

 private:
  std::size_t m_nBudget;
  std::size_t m_nBefore;
};

class HostilePhotosOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = m_gallery->Home().MakeDir("albums/a");
    m_gallery->SetAlbums({{"a", m_folder}});
    ASSERT_TRUE(m_gallery->Start());
  }
  // Callers count an empty result as a listing that was not answered, so a hang ends in a failed
  // check after the timeout.
  std::optional<HttpResponse> Listing(int timeoutMs = 60000) {
    return GetWithin(m_gallery->Port(), "/a/?action=lt", timeoutMs);
  }
  // Encoded photos are saved beside the album folder, not in it, and read back, so a listing of
  // /a/ does not pick up the file made here.
  std::string PhotoBytes(const std::string& suffix, int width, int height) {
    if (suffix == ".bmp") return BmpBytes(width, height, 90, 160, 60);
    const std::string path = m_gallery->Home().Path("made" + suffix);
    TestImage image(width, height, {90, 160, 60});
    EXPECT_TRUE(image.Save(path)) << suffix;
    return m_gallery->Home().ReadFile("made" + suffix);
  }
  // Every thumbnail made is a whole one of the expected size.
  void ExpectWholeThumbnails(PixelSize size) {
    // A missing folder passes, so a test that expects thumbnails has to count them in the page as
    // well.
    const std::string folder = m_gallery->Home().Path("thumbnail");
    if (!std::filesystem::exists(folder)) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_EQ(ImageSize(entry.path().string()), size) << entry.path();
    }
  }

  // Held by pointer so that a test can stop the server in mid-test with reset() and time it.
  std::unique_ptr<GalleryServer> m_gallery = std::make_unique<GalleryServer>();
  std::string m_folder;
};

class RewriteRace : public HostilePhotosOverHttp, public ::testing::WithParamInterface<const char*> {};

TEST_P(RewriteRace, PhotosRewrittenInPlaceWhileListedNeverStopTheServer) {
  const std::string suffix = GetParam();
  const std::string bytes = PhotoBytes(suffix, 600, 400);
  constexpr int kPhotos = 12;
  std::vector<std::string> photos;
  for (int i = 0; i < kPhotos; ++i) {
    photos.push_back(m_folder + "/p" + std::to_string(i) + suffix);
    RewriteInPlace(photos.back(), bytes);
  }
  MemoryBound memory(m_gallery->Site().decode->RequestBudget().Limit());
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    while (!stop) {
      for (const std::string& photo : photos) RewriteInPlace(photo, bytes);
    }
  });
  int listings = 0, answered = 0;
  std::size_t thumbnails = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(RewriteSeconds());
  while (std::chrono::steady_clock::now() < end) {
    std::optional<HttpResponse> listing = Listing();
    ++listings;
    if (listing && listing->status == 200 && Occurrences(listing->body, "p11" + suffix) > 0) ++answered;
    if (listing) thumbnails += Occurrences(listing->body, "/thumbnail/");
  }
  stop = true;
  writer.join();
  EXPECT_EQ(answered, listings) << suffix;
  // Still up; once the files hold still, every photo gets its thumbnail.
  std::optional<HttpResponse> after = Listing();
  ASSERT_TRUE(after) << suffix;
  EXPECT_EQ(Occurrences(after->body, "/thumbnail/"), static_cast<std::size_t>(kPhotos)) << suffix;
  ExpectWholeThumbnails({48, 32});
  std::printf("%s: %d listings while the photos were rewritten, showing %zu thumbnails\n", suffix.c_str(), listings,
              thumbnails);
  memory.Check(suffix.c_str());
}

// Adding 1 to the pointer skips the dot, which gtest does not accept in a test name: ".jpg"
// becomes "jpg".
INSTANTIATE_TEST_SUITE_P(EveryPhotoFormat, RewriteRace,
                         ::testing::Values(".jpg", ".png", ".gif", ".webp", ".bmp", ".avif", ".tif"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param + 1); });

TEST_F(HostilePhotosOverHttp, SvgAndPdfNamedPngGetTheirIcon) {
  const std::string svg = CostlySvg();
  for (int i = 0; i < 15; ++i) m_gallery->Home().WriteFile("albums/a/svg" + std::to_string(i) + ".png", svg);
  m_gallery->Home().WriteFile("albums/a/pdf.png", SmallPdf());
  RewriteInPlace(m_folder + "/p.jpg", PhotoBytes(".jpg", 300, 200));
  MemoryBound memory(m_gallery->Site().decode->RequestBudget().Limit());
  std::optional<HttpResponse> listing = Listing();
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->status, 200);
  EXPECT_EQ(Occurrences(listing->body, "/thumbnail/"), 1u) << "only the real photo has a thumbnail";
  EXPECT_EQ(Occurrences(listing->body, "src=\"/a/svg"), 0u) << "nor is the SVG shown as itself";
  ExpectWholeThumbnails({48, 32});
  memory.Check("svg and pdf");
}

// Empty and cut-short photos of every kind, in the classic listing and in
// every page of the view that reads a photo: each answers, with the
// server still up for the real photo beside them.
TEST_F(HostilePhotosOverHttp, EmptyAndCutPhotosAnswerEverywhere) {
  const std::string good = PhotoBytes(".jpg", 300, 200);
  m_gallery->Home().WriteFile("albums/a/good.jpg", good);
  std::vector<std::string> names;
  for (const char* suffix : {".jpg", ".png", ".webp", ".heic", ".avif", ".tif", ".gif", ".bmp", ".dng", ".mp4"}) {
    names.push_back(std::string("empty") + suffix);
    m_gallery->Home().WriteFile("albums/a/" + names.back(), "");
    names.push_back(std::string("cut") + suffix);
    m_gallery->Home().WriteFile("albums/a/" + names.back(), good.substr(0, 10));
  }
  std::optional<HttpResponse> listing = Listing();
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->status, 200);
  for (const std::string& target : {std::string("/view/a/"), std::string("/view/a/?sort=5")}) {
    std::optional<HttpResponse> grid = GetWithin(m_gallery->Port(), target, 60000);
    ASSERT_TRUE(grid) << target;
    EXPECT_EQ(grid->status, 200) << target;
  }
  for (const std::string& name : names) {
    for (const char* query : {"", "?fit=1280", "?size=240", "?details=1"}) {
      std::optional<HttpResponse> page = GetWithin(m_gallery->Port(), "/view/a/" + name + query, 60000);
      ASSERT_TRUE(page) << name << query << ": no answer, the server is down";
      EXPECT_LT(page->status, 500) << name << query;
    }
  }
  std::optional<HttpResponse> after = GetWithin(m_gallery->Port(), "/view/a/good.jpg?size=240", 60000);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

TEST_F(HostilePhotosOverHttp, TiffsOfManyPagesGetTheirIconWithinTheBudget) {
  const std::string tiff = ManyPageTiff(100000, 8, 8);
  for (int i = 0; i < 6; ++i) m_gallery->Home().WriteFile("albums/a/t" + std::to_string(i) + ".tif", tiff);
  m_gallery->Home().WriteFile("albums/a/three.tif", ManyPageTiff(3, 300, 200));
  MemoryBound memory(m_gallery->Site().decode->RequestBudget().Limit());
  std::optional<HttpResponse> listing = Listing();
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->status, 200);
  EXPECT_EQ(Occurrences(listing->body, "/thumbnail/"), 1u) << "three pages are a photo; 100,000 are not";
  memory.Check("many-page tiff");
}

TEST_F(HostilePhotosOverHttp, FifoSwappedInForAPhotoNeitherHangsTheListingNorTheStop) {
  const std::string bytes = PhotoBytes(".jpg", 300, 200);
  const std::string photo = m_folder + "/p.jpg";
  const std::string spare = m_gallery->Home().Path("spare");
  RewriteInPlace(photo, bytes);
  MemoryBound memory(m_gallery->Site().decode->RequestBudget().Limit());
  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    while (!stop) {
      ::unlink(spare.c_str());
      if (::mkfifo(spare.c_str(), 0644) == 0) std::rename(spare.c_str(), photo.c_str());
      RewriteInPlace(spare, bytes);
      std::rename(spare.c_str(), photo.c_str());
      ++swaps;
    }
  });
  std::vector<std::thread> clients;
  std::atomic<int> listings{0}, answered{0};
  for (int c = 0; c < 4; ++c) {
    clients.emplace_back([&] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(RewriteSeconds());
      while (std::chrono::steady_clock::now() < end) {
        ++listings;
        std::optional<HttpResponse> listing = Listing(10000);
        if (listing && listing->status == 200) ++answered;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  stop = true;
  swapper.join();
  EXPECT_EQ(answered.load(), listings.load());
  EXPECT_GT(swaps.load(), 0);
  memory.Check("fifo swap");
  // Leave the FIFO in place: the stop must not wait on anything opened.
  ::unlink(spare.c_str());
  ASSERT_EQ(::mkfifo(spare.c_str(), 0644), 0);
  ASSERT_EQ(std::rename(spare.c_str(), photo.c_str()), 0);
  ASSERT_TRUE(Listing(10000));
  const auto stopping = std::chrono::steady_clock::now();
  m_gallery.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10)) << "the stop waited";
}

TEST_F(HostilePhotosOverHttp, SparseFilesAreReadAtMostOnce) {
  const std::string huge = m_gallery->Home().WriteFile("albums/a/huge.jpg", "\xFF\xD8\xFF\xE0");
  ASSERT_EQ(::truncate(huge.c_str(), std::int64_t{2} << 30), 0);
  const std::string padded = m_folder + "/padded.jpg";
  RewriteInPlace(padded, PhotoBytes(".jpg", 300, 200));
  ASSERT_EQ(::truncate(padded.c_str(), std::int64_t{200} << 20), 0);
  MemoryBound memory(m_gallery->Site().decode->RequestBudget().Limit());
  std::optional<HttpResponse> first = Listing();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(Occurrences(first->body, "/thumbnail/"), 0u);
  const std::size_t read = BytesRead();
  std::optional<HttpResponse> second = Listing();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 200);
  EXPECT_LT(BytesRead() - read, std::size_t{4} << 20) << "a remembered failure was read again";
  memory.Check("sparse files");
}

}  // namespace
}  // namespace velto::test

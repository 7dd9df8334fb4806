// A page of twelve 50-megapixel progressive JPEGs, whose decoder keeps every
// coefficient of the full photo whatever the shrink, made at once: the peak
// resident memory of the process stays within the decode budget above what
// it held before. A test program of its own, so that its peak is this page's.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gallery/DecodeBudget.h"
#include "gallery/GalleryPages.h"
#include "tests/gallery/GalleryPageFixture.h"
#include "tests/gallery/TestImages.h"

namespace velto::test {
namespace {

constexpr int kWidth = 8660, kHeight = 5774;  // 50 MP
constexpr int kPhotos = 12;

// Peak resident set of this process so far, in bytes; 0 when unknown.
std::size_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// Made in a child process, so that encoding it leaves no mark on this
// process's peak.
bool MakeProgressivePhoto(const std::string& path) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    TestImage image(kWidth, kHeight, {120, 140, 90});
    image.Fill(kWidth / 3, kHeight / 3, kWidth / 3, kHeight / 3, {200, 30, 40});
    _exit(image.Save(path + "[interlace]") ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(GalleryPageTest, PageOfHugeProgressivePhotosStaysWithinTheDecodeBudget) {
  m_home.MakeDir("albums/a1");
  const std::string first = m_home.Path("albums/a1/huge0.jpg");
  ASSERT_TRUE(MakeProgressivePhoto(first));
  std::vector<ThumbnailJob> jobs;
  for (int i = 0; i < kPhotos; ++i) {
    std::string path = m_home.Path("albums/a1/huge" + std::to_string(i) + ".jpg");
    if (i > 0) std::filesystem::copy_file(first, path);
    jobs.push_back({path, "huge" + std::to_string(i) + ".jpg"});
  }

  // The image library started and its workers running, as in a server.
  CGalleryPages pages(m_site);
  TestImage small(300, 200, {1, 2, 3});
  ASSERT_TRUE(small.Save(m_home.Path("albums/a1/small.jpg")));
  ASSERT_EQ(pages.MakeThumbnail(m_home.Path("albums/a1/small.jpg"), "small.jpg", 0), 0);
  const std::size_t baseline = PeakResidentBytes();

  pages.MakeThumbnails(jobs);
  const std::size_t peak = PeakResidentBytes();
  for (const ThumbnailJob& job : jobs) {
    EXPECT_EQ(job.result, 0) << job.thumbnailName;
    EXPECT_EQ(ImageSize(m_home.Path("thumbnail/" + job.thumbnailName)), (PixelSize{48, 32})) << job.thumbnailName;
  }
  const std::size_t mib = std::size_t{1} << 20;
  std::printf("peak resident memory %zu MiB: baseline %zu MiB + %zu MiB for %d photos of 50 MP "
              "(budget %zu MiB)\n",
              peak / mib, baseline / mib, (peak - baseline) / mib, kPhotos, ThumbnailDecodeBudget().Limit() / mib);
  ASSERT_GT(baseline, 0u) << "no VmHWM in /proc/self/status";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow and quarantine memory are not the decoder's";
#else
  EXPECT_LE(peak, baseline + ThumbnailDecodeBudget().Limit());
#endif
}

}  // namespace
}  // namespace velto::test

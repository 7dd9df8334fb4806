// One listing of a page of twelve 50-megapixel progressive JPEGs, through
// the real server: their decoder keeps every coefficient of the full photo
// whatever the shrink, yet the process's peak resident memory stays within
// the decode budget above what it held before. A test program of its own,
// so that its peak is this listing's.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "gallery/DecodeBudget.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/RawClient.h"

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

std::optional<HttpResponse> Get(int port, const std::string& target) {
  RawClient::Options options;
  options.timeoutMs = 300000;  // a slow machine decodes the page for a while
  RawClient client(options);
  if (!client.Connect(port)) return std::nullopt;
  if (!client.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return std::nullopt;
  return client.ReadResponse();
}

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

TEST(ThumbnailMemoryOverHttp, ListingOfHugeProgressivePhotosStaysWithinTheDecodeBudget) {
  GalleryServer gallery;
  const std::string folder = gallery.Home().MakeDir("albums/big");
  ASSERT_TRUE(MakeProgressivePhoto(folder + "/huge00.jpg"));
  for (int i = 1; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/huge%02d.jpg", i);
    std::filesystem::copy_file(folder + "/huge00.jpg", folder + name);
  }
  gallery.SetAlbums({{"big", folder}});
  ASSERT_TRUE(gallery.Start());

  // The server and the image library running, as before any listing.
  const std::string small = gallery.Home().MakeDir("albums/small");
  TestImage photo(300, 200, {1, 2, 3});
  ASSERT_TRUE(photo.Save(small + "/p.jpg"));
  gallery.SetAlbums({{"big", folder}, {"small", small}});
  std::optional<HttpResponse> warm = Get(gallery.Port(), "/small/?action=lt");
  ASSERT_TRUE(warm);
  ASSERT_EQ(Count(warm->body, "/thumbnail/"), 1u) << warm->body;
  const std::size_t baseline = PeakResidentBytes();

  std::optional<HttpResponse> listing = Get(gallery.Port(), "/big/?action=lt");
  const std::size_t peak = PeakResidentBytes();
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->status, 200);
  EXPECT_EQ(Count(listing->body, "/thumbnail/"), static_cast<std::size_t>(kPhotos)) << listing->body;
  std::size_t made = 0;
  for (const auto& entry : std::filesystem::directory_iterator(gallery.Home().Path("thumbnail"))) {
    made += ImageSize(entry.path().string()) == PixelSize{48, 32};
  }
  EXPECT_EQ(made, static_cast<std::size_t>(kPhotos) + 1);

  const std::size_t mib = std::size_t{1} << 20;
  std::printf("peak resident memory %zu MiB: baseline %zu MiB + %zu MiB for one listing of %d photos of 50 MP "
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

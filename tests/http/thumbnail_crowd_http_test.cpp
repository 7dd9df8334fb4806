// Forty first listings at once of a folder of big progressive JPEGs, through
// the real server: however many listings wait, the decodes in flight share
// one budget, so the peak stays within the budget plus a fixed overhead, and
// when they end the memory goes back to the system. A test program of its
// own, so that its peak is these listings'.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gallery/DecodeBudget.h"
#include "tests/gallery/TestImages.h"
#include "tests/http/ProcessMemory.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/RawClient.h"

namespace velto::test {
namespace {

constexpr int kWidth = 4000, kHeight = 3000;  // 12 MP
constexpr int kPhotos = 8;
constexpr int kListings = 40;

// Beyond the budget: the stacks and libvips state of the makers waiting
// for their turn, the allocator's bookkeeping and what the freed decodes
// leave scattered in its arenas until they are trimmed.
constexpr std::size_t kFixedOverhead = 160 * kMiB;
// What may stay resident once every listing has ended.
constexpr std::size_t kLeftAfterwards = 64 * kMiB;

// Made in a child process, so that encoding it leaves no mark on this
// process's memory.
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
  options.timeoutMs = 600000;  // a loaded machine decodes forty listings for a while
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

TEST(ThumbnailCrowdOverHttp, FortyFirstListingsStayWithinTheBudgetAndGiveTheMemoryBack) {
  GalleryServer gallery;
  const std::string folder = gallery.Home().MakeDir("albums/big");
  ASSERT_TRUE(MakeProgressivePhoto(folder + "/p00.jpg"));
  for (int i = 1; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/p%02d.jpg", i);
    std::filesystem::copy_file(folder + "/p00.jpg", folder + name);
  }
  const std::string small = gallery.Home().MakeDir("albums/small");
  TestImage photo(300, 200, {1, 2, 3});
  ASSERT_TRUE(photo.Save(small + "/p.jpg"));
  gallery.SetAlbums({{"big", folder}, {"small", small}});
  ASSERT_TRUE(gallery.Start());

  // The server and the image library running, as before any listing.
  std::optional<HttpResponse> warm = Get(gallery.Port(), "/small/?action=lt");
  ASSERT_TRUE(warm);
  ASSERT_EQ(Count(warm->body, "/thumbnail/"), 1u) << warm->body;
  const std::size_t baseline = StatusBytes("RssAnon");
  ASSERT_GT(baseline, 0u) << "no RssAnon in /proc/self/status";
  ASSERT_TRUE(ResetPeakResident());
  const std::size_t residentBefore = StatusBytes("VmRSS");

  std::vector<std::optional<HttpResponse>> listings(kListings);
  std::vector<std::thread> clients;
  for (int i = 0; i < kListings; ++i) {
    clients.emplace_back([&, i] { listings[i] = Get(gallery.Port(), "/big/?action=lt"); });
  }
  for (std::thread& client : clients) client.join();
  const std::size_t peak = StatusBytes("VmHWM");
  const std::size_t after = StatusBytes("RssAnon");

  for (int i = 0; i < kListings; ++i) {
    ASSERT_TRUE(listings[i]) << "listing " << i << " got no answer";
    EXPECT_EQ(listings[i]->status, 200);
    EXPECT_EQ(Count(listings[i]->body, "/thumbnail/"), static_cast<std::size_t>(kPhotos)) << i;
  }
  // The server is still up and answers at once from the cache.
  std::optional<HttpResponse> again = Get(gallery.Port(), "/big/?action=lt");
  ASSERT_TRUE(again);
  EXPECT_EQ(Count(again->body, "/thumbnail/"), static_cast<std::size_t>(kPhotos));

  const std::size_t budget = ThumbnailDecodeBudget().Limit();
  std::printf("%d listings of %d photos of 12 MP: peak resident %zu MiB over %zu MiB before (budget %zu MiB, "
              "overhead allowed %zu MiB); anonymous memory %zu MiB before, %zu MiB after\n",
              kListings, kPhotos, (peak - std::min(peak, residentBefore)) / kMiB, residentBefore / kMiB,
              budget / kMiB, kFixedOverhead / kMiB, baseline / kMiB, after / kMiB);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow and quarantine memory are not the decoder's";
#else
  EXPECT_LE(peak, residentBefore + budget + kFixedOverhead);
  EXPECT_LE(after, baseline + kLeftAfterwards);
#endif
}

}  // namespace
}  // namespace velto::test

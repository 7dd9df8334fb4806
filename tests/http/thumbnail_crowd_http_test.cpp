// Forty first listings at once of a folder of big progressive JPEGs, through
// the real server: however many listings wait, the decodes in flight share
// one budget, so the peak stays within the budget plus a fixed overhead, and
// when they end the memory goes back to the system. A test program of its
// own, so that its peak is these listings'.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gallery/media/DecodeService.h"
#include "gallery/Site.h"
#include "tests/gallery/TestImages.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/ProcessMemory.h"

namespace velto::test {
namespace {

constexpr int kWidth = 4000, kHeight = 3000;  // 12 MP
constexpr int kPhotos = 8;
constexpr int kListings = 40;

// VELTO_CROWD_LISTINGS measures other crowds (40 unless set).
int Listings() {
  const char* listings = std::getenv("VELTO_CROWD_LISTINGS");
  return listings && std::atoi(listings) > 0 ? std::atoi(listings) : kListings;
}

// Beyond the budget: the stacks and libvips state of the listings waiting
// for their turn, the allocator's bookkeeping and what the freed decodes
// leave scattered in its arenas until they are trimmed.
constexpr std::size_t kFixedOverhead = 160 * kMiB;
// What may stay resident once every listing has ended.
constexpr std::size_t kLeftAfterwards = 64 * kMiB;

std::optional<HttpResponse> Get(int port, const std::string& target) {
  return GetWithin(port, target, 600000);  // a loaded machine decodes forty listings for a while
}

TEST(ThumbnailCrowdOverHttp, FortyFirstListingsStayWithinTheBudgetAndGiveTheMemoryBack) {
  GalleryServer gallery;
  const std::string folder = gallery.Home().MakeDir("albums/big");
  ASSERT_TRUE(MakeProgressivePhotos(folder, "p", kPhotos, kWidth, kHeight));
  const std::string small = gallery.Home().MakeDir("albums/small");
  TestImage photo(300, 200, {1, 2, 3});
  ASSERT_TRUE(photo.Save(small + "/p.jpg"));
  gallery.SetAlbums({{"big", folder}, {"small", small}});
  ASSERT_TRUE(gallery.Start());

  // The server and the image library running, as before any listing.
  std::optional<HttpResponse> warm = Get(gallery.Port(), "/small/?action=lt");
  ASSERT_TRUE(warm);
  ASSERT_EQ(Occurrences(warm->body, "/thumbnail/"), 1u) << warm->body;
  const std::size_t baseline = StatusBytes("RssAnon");
  ASSERT_GT(baseline, 0u) << "no RssAnon in /proc/self/status";
  ASSERT_TRUE(ResetPeakResident());
  const std::size_t residentBefore = StatusBytes("VmRSS");

  const int crowd = Listings();
  std::vector<std::optional<HttpResponse>> listings(crowd);
  std::vector<std::thread> clients;
  for (int i = 0; i < crowd; ++i) {
    clients.emplace_back([&, i] { listings[i] = Get(gallery.Port(), "/big/?action=lt"); });
  }
  for (std::thread& client : clients) client.join();
  const std::size_t peak = StatusBytes("VmHWM");
  const std::size_t after = StatusBytes("RssAnon");

  for (int i = 0; i < crowd; ++i) {
    ASSERT_TRUE(listings[i]) << "listing " << i << " got no answer";
    EXPECT_EQ(listings[i]->status, 200);
    EXPECT_EQ(Occurrences(listings[i]->body, "/thumbnail/"), static_cast<std::size_t>(kPhotos)) << i;
  }
  // The server is still up and answers at once from the cache.
  std::optional<HttpResponse> again = Get(gallery.Port(), "/big/?action=lt");
  ASSERT_TRUE(again);
  EXPECT_EQ(Occurrences(again->body, "/thumbnail/"), static_cast<std::size_t>(kPhotos));

  const std::size_t budget = gallery.Site().decode->RequestBudget().Limit();
  std::printf(
      "%d listings of %d photos of 12 MP: peak resident %zu MiB over %zu MiB before (budget %zu MiB, "
      "overhead allowed %zu MiB); anonymous memory %zu MiB before, %zu MiB after\n",
      crowd, kPhotos, (peak - std::min(peak, residentBefore)) / kMiB, residentBefore / kMiB, budget / kMiB,
      kFixedOverhead / kMiB, baseline / kMiB, after / kMiB);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow and quarantine memory are not the decoder's";
#else
  EXPECT_LE(peak, residentBefore + budget + kFixedOverhead);
  EXPECT_LE(after, baseline + kLeftAfterwards);
#endif
}

}  // namespace
}  // namespace velto::test

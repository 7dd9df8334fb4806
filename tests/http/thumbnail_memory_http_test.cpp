// One listing of a page of twelve 50-megapixel progressive JPEGs, through
// the real server: their decoder keeps every coefficient of the full photo
// whatever the shrink, yet the process's peak resident memory stays within
// the decode budget above what it held before. A test program of its own,
// so that its peak is this listing's.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "gallery/media/DecodeService.h"
#include "gallery/Site.h"
#include "tests/gallery/TestImages.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/ProcessMemory.h"

namespace velto::test {
namespace {

constexpr int kWidth = 8660, kHeight = 5774;  // 50 MP
constexpr int kPhotos = 12;

std::optional<HttpResponse> Get(int port, const std::string& target) {
  return GetWithin(port, target, 300000);  // a slow machine decodes the page for a while
}

TEST(ThumbnailMemoryOverHttp, ListingOfHugeProgressivePhotosStaysWithinTheDecodeBudget) {
  GalleryServer gallery;
  const std::string folder = gallery.Home().MakeDir("albums/big");
  ASSERT_TRUE(MakeProgressivePhotos(folder, "huge", kPhotos, kWidth, kHeight));
  gallery.SetAlbums({{"big", folder}});
  ASSERT_TRUE(gallery.Start());

  // The server and the image library running, as before any listing.
  const std::string small = gallery.Home().MakeDir("albums/small");
  TestImage photo(300, 200, {1, 2, 3});
  ASSERT_TRUE(photo.Save(small + "/p.jpg"));
  gallery.SetAlbums({{"big", folder}, {"small", small}});
  std::optional<HttpResponse> warm = Get(gallery.Port(), "/small/?action=lt");
  ASSERT_TRUE(warm);
  ASSERT_EQ(Occurrences(warm->body, "/thumbnail/"), 1u) << warm->body;
  const std::size_t baseline = StatusBytes("VmHWM");

  std::optional<HttpResponse> listing = Get(gallery.Port(), "/big/?action=lt");
  const std::size_t peak = StatusBytes("VmHWM");
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->status, 200);
  EXPECT_EQ(Occurrences(listing->body, "/thumbnail/"), static_cast<std::size_t>(kPhotos)) << listing->body;
  std::size_t made = 0;
  for (const auto& entry : std::filesystem::directory_iterator(gallery.Home().Path("thumbnail"))) {
    made += ImageSize(entry.path().string()) == PixelSize{48, 32};
  }
  EXPECT_EQ(made, static_cast<std::size_t>(kPhotos) + 1);

  const std::size_t mib = std::size_t{1} << 20;
  std::printf(
      "peak resident memory %zu MiB: baseline %zu MiB + %zu MiB for one listing of %d photos of 50 MP "
      "(budget %zu MiB)\n",
      peak / mib, baseline / mib, (peak - baseline) / mib, kPhotos,
      gallery.Site().decode->RequestBudget().Limit() / mib);
  ASSERT_GT(baseline, 0u) << "no VmHWM in /proc/self/status";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow and quarantine memory are not the decoder's";
#else
  EXPECT_LE(peak, baseline + gallery.Site().decode->RequestBudget().Limit());
#endif
}

}  // namespace
}  // namespace velto::test

// A folder of 3 GiB (sparse files) as one ZIP through the real server to a
// reader that keeps nothing, videos that stream once and photos read twice
// (a CRC pass, then the data): every byte of the announced length arrives
// (ZIP64 past 4 GiB of offsets is the writer's own test) while the
// process's peak resident memory grows by less than 50 MiB. A test program
// of its own, so that its peak is this download's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "gallery/finding/ZipStream.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/ProcessMemory.h"

namespace velto::test {
namespace {

constexpr long long kFileSize = 768LL << 20;
constexpr int kFiles = 4;  // 3 GiB in all
constexpr int kPhotos = 8;  // at the largest size read twice
constexpr std::size_t kMemoryBound = 50u << 20;

TEST(FolderZipMemoryOverHttp, ThreeGigabytesStreamWithFlatMemory) {
  GalleryServer gallery;
  const std::string folder = gallery.Home().MakeDir("albums/big");
  for (int i = 0; i < kFiles; ++i) {
    std::string path = gallery.Home().WriteFile("albums/big/video" + std::to_string(i) + ".mp4", "start");
    ASSERT_EQ(truncate(path.c_str(), kFileSize), 0);
  }
  for (int i = 0; i < kPhotos; ++i) {
    std::string path = gallery.Home().WriteFile("albums/big/photo" + std::to_string(i) + ".jpg", "start");
    ASSERT_EQ(truncate(path.c_str(), CZipStream::kCrcPassLimit), 0);
  }
  gallery.SetAlbums({{"big", folder}});
  ASSERT_TRUE(gallery.Start());
  // The server, its threads and the route in place before the peak is reset.
  ASSERT_TRUE(gallery.Exchange("HEAD /big/?action=zip HTTP/1.1\r\n\r\n", "127.0.0.1", true));

  ASSERT_TRUE(ResetPeakResident());
  const std::size_t before = StatusBytes("VmHWM");
  RawClient::Options options;
  options.timeoutMs = 300000;  // a slow machine reads 3 GiB for a while
  RawClient client(options);
  ASSERT_TRUE(client.Connect(gallery.Port()));
  ASSERT_TRUE(client.Send("GET /big/?action=zip HTTP/1.1\r\n\r\n"));
  long long received = 0;
  std::optional<HttpResponse> r =
      client.ReadResponse(false, [&](const char*, std::size_t size) { received += static_cast<long long>(size); });
  const std::size_t peak = StatusBytes("VmHWM");

  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_GT(received, kFiles * kFileSize + kPhotos * CZipStream::kCrcPassLimit);
  EXPECT_EQ(std::to_string(received), r->Header("content-length"));
  EXPECT_LT(peak - before, kMemoryBound) << "before " << before << ", peak " << peak;
  std::printf("peak resident growth: %zu KiB over %lld bytes\n", (peak - before) / 1024, received);
}

}  // namespace
}  // namespace velto::test

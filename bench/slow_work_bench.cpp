// Small requests beside slow work, through the real server on two loops:
// while eight first listings each make a hundred thumbnails and twenty
// guests sign in (a password hash each), four kept-alive connections ask
// for a 4 KiB file one after another, and the times of those answers are
// told as percentiles. The slow work runs on the workers; the loops only
// read, parse and send, so the 99th percentile stays within a few
// milliseconds. Usage: velto-slow-work-bench

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gallery/access/GuestPassword.h"
#include "platform/Settings.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/GalleryServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using velto::test::GalleryServer;
using velto::test::RawClient;

constexpr int kListings = 8;
constexpr int kPhotosEach = 100;
constexpr int kSignIns = 20;
constexpr int kSmallConnections = 4;

bool Ask(RawClient& client, const std::string& request) { return client.Send(request) && client.ReadResponse(); }

}  // namespace

int main() {
  GalleryServer gallery;
  velto::ServerLimits limits;
  limits.loops = 2;
  gallery.SetLimits(limits);
  gallery.Home().WriteFile("templates/small.bin", std::string(4096, 's'));
  std::vector<std::pair<std::string, std::string>> albums;
  velto::test::TestImage photo(1600, 1200, {30, 90, 150});
  photo.Fill(400, 300, 800, 600, {220, 180, 20});
  for (int a = 0; a < kListings; ++a) {
    const std::string alias = "a" + std::to_string(a);
    const std::string folder = gallery.Home().MakeDir("albums/" + alias);
    for (int p = 0; p < kPhotosEach; ++p) {
      if (!photo.Save(folder + "/p" + std::to_string(p) + ".jpg")) return 1;
    }
    albums.emplace_back(alias, folder);
  }
  gallery.SetAlbums(albums);
  gallery.SetWebShare(1);
  std::string hash;
  if (!velto::HashGuestPassword("a guest's password", hash) ||
      !velto::CSettings(gallery.Config()).SetGuestPasswordHash(hash) || !gallery.Start())
    return 1;
  const int port = gallery.Port();
  const std::string small = "GET /small.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";

  RawClient::Options options;
  options.timeoutMs = 600000;
  std::vector<RawClient> smallClients;
  for (int c = 0; c < kSmallConnections; ++c) {
    smallClients.emplace_back(options);
    if (!smallClients.back().Connect(port) || !Ask(smallClients.back(), small)) return 1;
  }

  std::atomic<int> slowLeft{kListings + kSignIns};
  std::vector<std::thread> slow;
  const auto slowStart = Clock::now();
  for (int a = 0; a < kListings; ++a) {
    slow.emplace_back([&, a] {
      RawClient client(options);
      if (client.Connect(port))
        Ask(client, "GET /a" + std::to_string(a) + "/?action=lt HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: pagetype=all\r\n\r\n");
      --slowLeft;
    });
  }
  const std::string body = "password=a+guest%27s+password";
  for (int s = 0; s < kSignIns; ++s) {
    slow.emplace_back([&] {
      RawClient::Options remote = options;
      remote.localAddress = GalleryServer::kRemoteAddress;
      RawClient client(remote);
      if (client.Connect(port))
        Ask(client, "POST /signin.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
      --slowLeft;
    });
  }

  // Each small connection asks again as soon as it has its answer, until
  // the slow work is done.
  std::vector<std::vector<double>> times(kSmallConnections);
  std::vector<std::thread> askers;
  for (int c = 0; c < kSmallConnections; ++c) {
    askers.emplace_back([&, c] {
      while (slowLeft.load() > 0) {
        const auto start = Clock::now();
        if (!Ask(smallClients[c], small)) return;
        times[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
    });
  }
  for (std::thread& t : slow) t.join();
  const double slowMs = std::chrono::duration<double, std::milli>(Clock::now() - slowStart).count();
  for (std::thread& t : askers) t.join();

  std::vector<double> all;
  for (const std::vector<double>& some : times) all.insert(all.end(), some.begin(), some.end());
  if (all.empty()) {
    std::fprintf(stderr, "slow-work bench: no small request was answered\n");
    return 1;
  }
  std::sort(all.begin(), all.end());
  auto at = [&](double share) { return all[std::min(all.size() - 1, static_cast<std::size_t>(share * all.size()))]; };
  std::printf(
      "4 KiB requests on %d connections beside %d first listings of %d photos and %d sign-ins (%.0f ms), two loops: "
      "%zu asked, p50 %.2f ms, p99 %.2f ms, slowest %.2f ms\n",
      kSmallConnections, kListings, kPhotosEach, kSignIns, slowMs, all.size(), at(0.5), at(0.99), all.back());
  return 0;
}

// Times folder listings (action lt) through the router, as a browser asks
// for them: a page of 100 photos whose thumbnails are cached, and pages of
// a folder of 10,000 entries. Each listing is built in full (enumeration,
// sort, thumbnail lookups, page and response bytes); only the socket is
// left out. Usage: velto-listing-bench [ROUNDS]

#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "gallery/Site.h"
#include "gallery/access/RequestOrigin.h"
#include "gallery/pages/GalleryPages.h"
#include "platform/ConfigFile.h"

namespace fs = std::filesystem;

namespace {

// A small JPEG, written once and copied under every photo's name.
bool WritePhoto(const std::string& path, int width, int height) {
  VipsImage* black = nullptr;
  VipsImage* grey = nullptr;
  bool ok = vips_black(&black, width, height, "bands", 3, nullptr) == 0 &&
            vips_linear1(black, &grey, 1.0, 128.0, "uchar", TRUE, nullptr) == 0 &&
            vips_image_write_to_file(grey, path.c_str(), nullptr) == 0;
  if (grey) g_object_unref(grey);
  if (black) g_object_unref(black);
  return ok;
}

struct Figures {
  double median = 0;
  double p90 = 0;
  double best = 0;
  std::size_t bytes = 0;
  int thumbnails = 0;  // cells that show a thumbnail
};

struct Listing {
  velto::CGalleryRouter& router;
  std::string folder;
  std::string path;

  // The listing page's body, as the dispatcher would ask for it.
  std::string Once(const std::string& query, const std::string& cookie) const {
    velto::CPageRequest request;
    request.kind = velto::PathKind::kAlbumFolder;
    request.localPath = folder;
    request.path = path;
    request.query = query;
    request.cookie = cookie;
    velto::CGalleryRouter::GetCookieValue(cookie, "pagetype=", request.pageType);
    return router.Route(request).value_or(velto::CPageAnswer{}).body;
  }

  Figures Measure(const std::string& query, const std::string& cookie, int rounds) const {
    Figures figures;
    // The first one warms the caches and makes the missing thumbnails.
    std::string first = Once(query, cookie);
    figures.bytes = first.size();
    for (std::size_t at = first.find("src=\"/thumbnail/"); at != std::string::npos;
         at = first.find("src=\"/thumbnail/", at + 1))
      ++figures.thumbnails;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
      auto start = std::chrono::steady_clock::now();
      Once(query, cookie);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    figures.median = times[times.size() / 2];
    figures.p90 = times[times.size() * 9 / 10];
    figures.best = times.front();
    return figures;
  }
};

void Report(const char* what, const Figures& f, double goal) {
  std::printf("%-58s median %7.3f ms  p90 %7.3f ms  best %7.3f ms  %6zu B %3d thumbnails  goal < %2.0f ms %s\n", what,
              f.median, f.p90, f.best, f.bytes, f.thumbnails, goal, f.median < goal ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  if (VIPS_INIT(argv[0]) != 0) return 1;
  char pattern[] = "/tmp/velto-listing-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string home = pattern;
  fs::create_directories(home + "/templates/icons");
  fs::create_directories(home + "/thumbnail");

  // 100 photos of 640 by 480, and a folder of 10,000 entries: 9,000 small
  // files and 1,000 photos of 320 by 240.
  const std::string photos = home + "/albums/photos";
  const std::string many = home + "/albums/many";
  fs::create_directories(photos);
  fs::create_directories(many);
  if (!WritePhoto(home + "/big.jpg", 640, 480) || !WritePhoto(home + "/small.jpg", 320, 240)) {
    std::fprintf(stderr, "bench: cannot write photos: %s\n", vips_error_buffer());
    return 1;
  }
  char name[64];
  for (int i = 0; i < 100; ++i) {
    std::snprintf(name, sizeof name, "/photo_%03d.jpg", i);
    fs::copy_file(home + "/big.jpg", photos + name);
  }
  for (int i = 0; i < 10000; ++i) {
    if (i % 10 == 0) {
      std::snprintf(name, sizeof name, "/p%05d.jpg", i);
      fs::copy_file(home + "/small.jpg", many + name);
    } else {
      std::snprintf(name, sizeof name, "/f%05d.txt", i);
      FILE* file = std::fopen((many + name).c_str(), "w");
      if (file) {
        std::fputs("x", file);
        std::fclose(file);
      }
    }
  }

  velto::CConfigFile config;
  config.SetPath(home + "/velto.conf");
  velto::CCatalog catalog;
  velto::CAlbumListCache albums;
  velto::CSite site{config, catalog, albums, velto::CSiteFolders::OfHome(home), "127.0.0.1"};
  velto::CGalleryRouter router(site);
  Listing photoListing{router, photos, "/photos"};
  Listing bigListing{router, many, "/many"};

  std::printf("listings built through the router, %d rounds each, %u cores\n", rounds,
              std::max(1u, std::thread::hardware_concurrency()));
  Report("100 photos, thumbnails cached, page type all", photoListing.Measure("action=lt", "pagetype=all", rounds), 5);
  Report("10,000 entries, page 1 of 12 by name", bigListing.Measure("action=lt", "", rounds), 50);
  Report("10,000 entries, page 40 of 100 (all), by date descending",
         bigListing.Measure("page=40&sort=4&amp;action=lt", "pagetype=all", rounds), 50);
  Report("10,000 entries, page 500 of 834, by type", bigListing.Measure("page=500&sort=-3&amp;action=lt", "", rounds),
         50);

  std::error_code ignored;
  fs::remove_all(home, ignored);
  return 0;
}

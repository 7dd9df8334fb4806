// Makes the thumbnails of a page of photos the way a first listing does, in
// a fresh home, and prints the wall time; then once more with all of them
// cached. Usage: velto-thumbnail-bench HOME PHOTO...

#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "gallery/GalleryPages.h"
#include "gallery/Site.h"
#include "platform/ConfigFile.h"
#include "platform/Home.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HOME PHOTO...\n", argv[0]);
    return 2;
  }
  // Started before the clock, as the program does at start-up.
  if (VIPS_INIT(argv[0]) != 0) return 1;
  velto::SetProgramDir(argv[1]);
  velto::CConfigFile config;
  velto::CCatalog catalog;
  velto::CAlbumListCache albums;
  velto::CSite site{config, catalog, albums, "127.0.0.1"};
  velto::CGalleryPages pages(site);

  std::vector<velto::ThumbnailJob> jobs;
  for (int i = 2; i < argc; ++i) jobs.push_back({argv[i], "bench_" + std::to_string(i - 2) + ".jpg"});

  auto start = std::chrono::steady_clock::now();
  pages.MakeThumbnails(jobs);
  const double first = MillisecondsSince(start);
  int made = 0;
  for (const velto::ThumbnailJob& job : jobs) made += job.result == 0;

  start = std::chrono::steady_clock::now();
  pages.MakeThumbnails(jobs);
  const double cached = MillisecondsSince(start);
  std::printf("made %d of %zu: first %.1f ms, cached %.3f ms\n", made, jobs.size(), first, cached);
  return made == static_cast<int>(jobs.size()) ? 0 : 1;
}

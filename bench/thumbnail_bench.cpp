// The thumbnails of a first listing of a folder of photos, timed two ways,
// each in a fresh home: MakeAll over the whole folder as one page,
// and the listing itself (action lt, all entries on one page) through the
// router, which makes them on the way; then that listing once more with
// every thumbnail cached. Usage: velto-thumbnail-bench HOME FOLDER

#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "gallery/Site.h"
#include "gallery/access/RequestOrigin.h"
#include "gallery/pages/GalleryPages.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "platform/ConfigFile.h"

namespace fs = std::filesystem;

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s HOME FOLDER\n", argv[0]);
    return 2;
  }
  // Started before the clock, as the program does at start-up.
  if (VIPS_INIT(argv[0]) != 0) return 1;
  const std::string home = argv[1], folder = argv[2];
  std::vector<std::string> photos;
  for (const auto& entry : fs::directory_iterator(folder)) photos.push_back(entry.path().string());
  std::sort(photos.begin(), photos.end());

  velto::CConfigFile config;
  velto::CCatalog catalog;
  velto::CAlbumListCache albums;
  velto::CSite site{config, catalog, albums, velto::CSiteFolders::OfHome(home), "127.0.0.1"};

  fs::create_directories(home + "/page");
  fs::create_directories(home + "/listing");
  velto::CThumbnailMaker maker(*site.decode, home + "/page/thumbnail");
  std::vector<velto::ThumbnailJob> jobs;
  for (std::size_t i = 0; i < photos.size(); ++i) jobs.push_back({photos[i], "bench_" + std::to_string(i) + ".jpg"});
  auto start = std::chrono::steady_clock::now();
  maker.MakeAll(jobs);
  const double page = MillisecondsSince(start);
  int made = 0;
  for (const velto::ThumbnailJob& job : jobs) made += job.result == velto::ThumbnailOutcome::Ready;

  config.SetPath(home + "/listing/velto.conf");
  velto::CGalleryRouter router(site);
  velto::CPageRequest listingRequest;
  listingRequest.pageType = "all";
  listingRequest.kind = velto::PathKind::kAlbumFolder;
  listingRequest.localPath = folder;
  listingRequest.path = "/photos/";
  listingRequest.query = "action=lt";
  start = std::chrono::steady_clock::now();
  std::string response = router.Route(listingRequest).value_or(velto::CPageAnswer{}).body;
  const double listing = MillisecondsSince(start);
  const std::size_t shown = Count(response, "src=\"/thumbnail/");
  start = std::chrono::steady_clock::now();
  router.Route(listingRequest);
  const double cached = MillisecondsSince(start);

  std::printf("made %d of %zu: page %.1f ms, listing %.1f ms with %zu thumbnails, cached %.3f ms\n", made,
              photos.size(), page, listing, shown, cached);
  return made == static_cast<int>(photos.size()) && shown == photos.size() ? 0 : 1;
}

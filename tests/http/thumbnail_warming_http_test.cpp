// Thumbnails made ahead beside a real server: an added album's photos get
// all three pictures a first visit asks for without any request, progress
// is told, requests are answered meanwhile, a removed photo's files go, a
// new photo in a watched folder (or, without watches, in any folder) is
// made, the cache holds to its cap, a restart finishes what was left, the
// sweep takes only the cache's own files out of a folder of the user's, and
// no library thread is left at idle priority. Videos get their posters the
// same way.
//
// VELTO_WARMING_PHOTOS sets the size of the large album (500), so slower
// builds can use fewer.

#include <gtest/gtest.h>
#include <sched.h>
#include <utime.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/RequestActivity.h"
#include "gallery/Site.h"
#include "gallery/finding/NameIndex.h"
#include "gallery/media/ImageLibrary.h"
#include "gallery/thumbnails/PhotoThumbnailName.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/thumbnails/ThumbnailWarmer.h"
#include "platform/ConfigFile.h"
#include "platform/Settings.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestVideos.h"
#include "tests/http/ThumbnailListings.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

int LargeAlbumPhotos() {
  const char* count = std::getenv("VELTO_WARMING_PHOTOS");
  return count && std::atoi(count) > 0 ? std::atoi(count) : 500;
}

// Grey noise: its thumbnails are as large as real photos' are.
bool SaveNoisePhoto(const std::string& path, int width, int height) {
  VipsImage* noise = nullptr;
  VipsImage* bytes = nullptr;
  VipsImage* colour = nullptr;
  bool saved = vips_gaussnoise(&noise, width, height, "mean", 128.0, "sigma", 60.0, nullptr) == 0 &&
               vips_cast_uchar(noise, &bytes, nullptr) == 0 &&
               vips_bandjoin_const1(bytes, &colour, 128.0, nullptr) == 0;
  VipsImage* three = nullptr;
  saved = saved && vips_bandjoin_const1(colour, &three, 64.0, nullptr) == 0 &&
          vips_image_write_to_file(three, path.c_str(), nullptr) == 0;
  for (VipsImage* image : {noise, bytes, colour, three}) {
    if (image) g_object_unref(image);
  }
  return saved;
}

// count copies of one photo, p0000.jpg, p0001.jpg, ...
bool CopiesOf(const std::string& photo, const std::string& folder, int count, int from = 0) {
  for (int i = from; i < from + count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/p%04d.jpg", i);
    std::error_code error;
    if (!std::filesystem::copy_file(photo, folder + name, error)) return false;
  }
  return true;
}

// The three files a first visit asks for: the listing's and the tiles' at 1x and 2x.
std::vector<std::string> WantedNames(const std::string& folder, const DirectoryEntry& photo) {
  const std::string path = folder + "/" + photo.name;
  return {PhotoThumbnailName(photo), SizedPhotoName(path, photo, 240), SizedPhotoName(path, photo, 480)};
}

std::uint64_t CacheBytes(const std::string& folder) {
  std::uint64_t bytes = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(folder))
    if (file.is_regular_file()) bytes += file.file_size();
  return bytes;
}

// Threads of this process under the idle scheduling policy, but for the
// site's own threads for work done ahead, which stay so while it lives.
int IdleThreads() {
  int idle = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const int tid = std::atoi(task.path().filename().c_str());
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (sched_getscheduler(tid) == SCHED_IDLE && name != "velto-ahead") ++idle;
  }
  return idle;
}

int ThreadsNamed(const std::string& wanted) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    count += name == wanted;
  }
  return count;
}

class ThumbnailWarming : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartImageLibrary("velto-test"));
    m_thumbnails = m_gallery.Home().Path("thumbnail");
    m_photo = m_gallery.Home().Path("photo.jpg");
    TestImage image(640, 480, {90, 160, 60});
    image.Fill(100, 100, 200, 150, {200, 40, 30});
    ASSERT_TRUE(image.Save(m_photo));
    ASSERT_TRUE(m_gallery.Start());
  }

  void StartWarmer(WarmingOptions options = FastOptions()) {
    m_warmer = std::make_unique<CThumbnailWarmer>(m_gallery.Site(), options);
    m_gallery.Site().warming = &m_warmer->Progress();
    ASSERT_TRUE(m_warmer->Start());
  }
  static WarmingOptions FastOptions() {
    WarmingOptions options;
    options.albumCheckEvery = 100ms;
    options.settle = 50ms;
    options.quietAfterRequests = 100ms;
    return options;
  }
  WarmingFigures Figures() const { return m_warmer->Progress().Read(); }
  bool RoundEnded(std::uint64_t after) const {
    const WarmingFigures now = Figures();
    return !now.running && now.rounds > after;
  }
  bool AllMade(const std::string& folder, const std::string& name) const {
    const DirectoryEntry entry = EntryOf(folder, name);
    if (entry.name.empty()) return false;
    for (const std::string& wanted : WantedNames(folder, entry)) {
      if (!std::filesystem::exists(m_thumbnails + "/" + wanted)) return false;
    }
    return true;
  }
  bool NoneLeft(const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
      if (std::filesystem::exists(m_thumbnails + "/" + name)) return false;
    }
    return true;
  }

  bool AllLeft(const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
      if (!std::filesystem::exists(m_thumbnails + "/" + name)) return false;
    }
    return true;
  }

  std::string Searched(const std::string& text) {
    std::optional<HttpResponse> found = GetWithin(m_gallery.Port(), "/view/search?q=" + text, 30000);
    return found ? found->body : "";
  }

  GalleryServer m_gallery;
  std::string m_thumbnails;
  std::string m_photo;
  std::unique_ptr<CThumbnailWarmer> m_warmer;
};

TEST_F(ThumbnailWarming, AnAddedAlbumGetsEveryThumbnailWithoutARequest) {
  const int count = LargeAlbumPhotos();
  const std::string folder = m_gallery.Home().MakeDir("albums/big");
  ASSERT_TRUE(CopiesOf(m_photo, folder, count));
  StartWarmer();
  ASSERT_TRUE(WaitUntil([&] { return RoundEnded(0); }, 30s)) << "no albums: a round with nothing to do";

  m_gallery.SetAlbums({{"big", folder}});
  ASSERT_TRUE(WaitUntil([&] { return Figures().running && Figures().total == static_cast<std::uint64_t>(count); }, 30s))
      << "the new album is found and counted";
  // Answered while the warming runs, and the view says it runs.
  const WarmingFigures before = Figures();
  const auto asked = std::chrono::steady_clock::now();
  std::optional<HttpResponse> view = GetWithin(m_gallery.Port(), "/view/big/", 30000);
  const auto took = std::chrono::steady_clock::now() - asked;
  const WarmingFigures after = Figures();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->status, 200);
  EXPECT_LT(took, 10s);
  if (before.running && after.running && after.done < after.total) {
    EXPECT_NE(view->body.find("Preparing thumbnails: "), std::string::npos);
  }
  std::optional<HttpResponse> listing = GetWithin(m_gallery.Port(), "/big/?action=lt", 30000);
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->status, 200);

  ASSERT_TRUE(WaitUntil([&] { return RoundEnded(1); }, 600s)) << Figures().done << " of " << Figures().total;
  const WarmingFigures done = Figures();
  EXPECT_EQ(done.total, static_cast<std::uint64_t>(count));
  EXPECT_EQ(done.done, done.total);
  EXPECT_FALSE(done.capped);
  std::vector<DirectoryEntry> photos;
  ReadDirectoryEntries(folder, false, photos);
  ASSERT_EQ(photos.size(), static_cast<std::size_t>(count));
  int missing = 0;
  for (const DirectoryEntry& photo : photos) {
    for (const std::string& name : WantedNames(folder, photo))
      missing += !std::filesystem::exists(m_thumbnails + "/" + name);
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(done.cacheBytes, CacheBytes(m_thumbnails)) << "the cache's size is what the folder holds";
  // The view's line is gone once all are made.
  view = GetWithin(m_gallery.Port(), "/view/big/", 30000);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->body.find("Preparing thumbnails"), std::string::npos);
}

// With a catalogue, the tree reads a folder's photos as it last saw them
// back from the media index; without one, it holds them itself. Both ways
// a change costs the same files.
class WatchedFolder : public ThumbnailWarming, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) MakeEmptyCatalogue(m_gallery.Home().Path("velto.mdb"));
    ThumbnailWarming::SetUp();
  }
};

INSTANTIATE_TEST_SUITE_P(ThumbnailWarming, WatchedFolder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "RecalledFromTheMediaIndex" : "HeldInMemory";
                         });

TEST_P(WatchedFolder, LosesARemovedPhotosFilesAndWarmsANewOne) {
  const std::string folder = m_gallery.Home().MakeDir("albums/small");
  ASSERT_TRUE(CopiesOf(m_photo, folder, 5));
  m_gallery.SetAlbums({{"small", folder}});
  StartWarmer();
  ASSERT_TRUE(WaitUntil([&] { return RoundEnded(0) && AllMade(folder, "p0004.jpg"); }, 60s));
  EXPECT_EQ(m_gallery.Site().names->KeptInIndex(), GetParam());

  const std::vector<std::string> removed = WantedNames(folder, EntryOf(folder, "p0002.jpg"));
  ASSERT_TRUE(std::filesystem::remove(folder + "/p0002.jpg"));
  EXPECT_TRUE(WaitUntil([&] { return NoneLeft(removed); }, 30s));
  EXPECT_TRUE(AllMade(folder, "p0001.jpg")) << "the others stay";

  // A rewritten photo has a new name: the old files go, the new ones come.
  const DirectoryEntry old = EntryOf(folder, "p0003.jpg");
  const std::vector<std::string> before = WantedNames(folder, old);
  // The names carry the write's second: the rewrite comes in a later one.
  ASSERT_TRUE(WaitUntil([&] { return std::time(nullptr) > old.WriteSeconds(); }, 5s));
  TestImage changed(500, 400, {10, 20, 200});
  ASSERT_TRUE(changed.Save(m_gallery.Home().Path("changed.jpg")));
  std::filesystem::copy_file(m_gallery.Home().Path("changed.jpg"), folder + "/p0003.jpg",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(WaitUntil([&] { return NoneLeft(before) && AllMade(folder, "p0003.jpg"); }, 30s));

  // A new photo and a new sub-folder of photos, never asked for.
  ASSERT_TRUE(CopiesOf(m_photo, folder, 1, 10));
  const std::string inner = m_gallery.Home().MakeDir("albums/small/inner");
  ASSERT_TRUE(CopiesOf(m_photo, inner, 2, 20));
  EXPECT_TRUE(WaitUntil([&] { return AllMade(folder, "p0010.jpg"); }, 30s));
  EXPECT_TRUE(WaitUntil([&] { return AllMade(inner, "p0021.jpg"); }, 30s));
  // The search's names are kept fresh too, long before the index would be
  // old enough for the search to walk the albums itself.
  EXPECT_TRUE(WaitUntil([&] { return Searched("p0010").find("p0010.jpg") != std::string::npos; }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return Searched("p0021").find("p0021.jpg") != std::string::npos; }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return Searched("p0002").find("p0002.jpg") == std::string::npos; }, 10s));

  // A sub-folder renamed keeps its photos' listing thumbnails, named by
  // time and name; their tiles, named by path, are made anew and the old
  // path's go. Removed, it takes them all along.
  // Made before the move, so no maker still writes under the old path.
  ASSERT_TRUE(WaitUntil([&] { return AllMade(inner, "p0020.jpg"); }, 30s));
  const std::vector<std::string> innerFiles = WantedNames(inner, EntryOf(inner, "p0020.jpg"));
  const std::string moved = m_gallery.Home().Path("albums/small/moved");
  std::filesystem::rename(inner, moved);
  EXPECT_TRUE(WaitUntil([&] { return Searched("p0020").find("/moved/p0020.jpg") != std::string::npos; }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return AllMade(moved, "p0020.jpg"); }, 30s));
  const std::vector<std::string> movedFiles = WantedNames(moved, EntryOf(moved, "p0020.jpg"));
  EXPECT_EQ(movedFiles[0], innerFiles[0]);
  EXPECT_TRUE(WaitUntil([&] { return NoneLeft({innerFiles[1], innerFiles[2]}); }, 30s));
  std::filesystem::remove_all(moved);
  EXPECT_TRUE(WaitUntil([&] { return NoneLeft(movedFiles); }, 30s));
}

TEST_F(ThumbnailWarming, AVideoGetsItsPostersAhead) {
  if (!HaveVideoTools()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string folder = m_gallery.Home().MakeDir("albums/clips");
  ASSERT_TRUE(MakeVideo(folder + "/clip.mp4", "testsrc=duration=2:size=640x360", H264()));
  m_gallery.SetAlbums({{"clips", folder}});
  StartWarmer();
  ASSERT_TRUE(WaitUntil([&] { return RoundEnded(0); }, 120s));
  EXPECT_TRUE(AllMade(folder, "clip.mp4"));
  EXPECT_EQ(Figures().done, 1u);
}

TEST_F(ThumbnailWarming, WithoutWatchesTheRescanFindsANewPhoto) {
  const std::string folder = m_gallery.Home().MakeDir("albums/plain");
  ASSERT_TRUE(CopiesOf(m_photo, folder, 2));
  m_gallery.SetAlbums({{"plain", folder}});
  WarmingOptions options = FastOptions();
  options.watchFolders = false;
  options.rescanEvery = 300ms;
  StartWarmer(options);
  ASSERT_TRUE(WaitUntil([&] { return AllMade(folder, "p0001.jpg"); }, 60s));
  ASSERT_TRUE(CopiesOf(m_photo, folder, 1, 7));
  EXPECT_TRUE(WaitUntil([&] { return AllMade(folder, "p0007.jpg"); }, 60s));
}

TEST_F(ThumbnailWarming, TheCacheHoldsToItsCapAndTheLeastRecentlyUsedGoFirst) {
  const std::string noise = m_gallery.Home().Path("noise.jpg");
  ASSERT_TRUE(SaveNoisePhoto(noise, 640, 480));
  // Made and read long ago: the first to go.
  const std::string old = m_gallery.Home().MakeDir("albums/old");
  ASSERT_TRUE(CopiesOf(noise, old, 3));
  m_gallery.SetAlbums({{"old", old}});
  StartWarmer();
  ASSERT_TRUE(WaitUntil([&] { return RoundEnded(0) && AllMade(old, "p0002.jpg"); }, 60s));
  m_warmer->Stop();
  const std::vector<std::string> oldFiles = WantedNames(old, EntryOf(old, "p0000.jpg"));
  for (const std::string& name : oldFiles) {
    const utimbuf longAgo{std::time(nullptr) - 86400 * 30, std::time(nullptr) - 86400 * 30};
    ASSERT_EQ(utime((m_thumbnails + "/" + name).c_str(), &longAgo), 0);
  }

  const std::uint64_t cap = std::uint64_t{1} << 20;
  CSettings(m_gallery.Config()).SetThumbnailCacheLimitMB(1);
  const std::string many = m_gallery.Home().MakeDir("albums/many");
  ASSERT_TRUE(CopiesOf(noise, many, 60));
  m_gallery.SetAlbums({{"old", old}, {"many", many}});
  StartWarmer();
  ASSERT_TRUE(WaitUntil([&] { return Figures().rounds > 0 && !Figures().running; }, 120s));
  const WarmingFigures figures = Figures();
  EXPECT_TRUE(figures.capped);
  EXPECT_LT(figures.done, figures.total) << "past the cap nothing more is made ahead";
  EXPECT_EQ(figures.limitBytes, cap);
  EXPECT_LE(CacheBytes(m_thumbnails), cap);
  EXPECT_GT(CacheBytes(m_thumbnails), cap / 2) << "made up to the cap";
  // Eviction stops as soon as the folder fits, which may take one file of
  // the oldest photo or all of them, but they go before any other.
  const std::vector<std::string> otherOld = WantedNames(old, EntryOf(old, "p0001.jpg"));
  EXPECT_FALSE(AllLeft(oldFiles)) << "the least recently used went";
  if (!AllLeft(otherOld)) {
    EXPECT_TRUE(NoneLeft(oldFiles)) << "a newer file went before the oldest";
  }
}

TEST_F(ThumbnailWarming, ARestartFinishesWhatWasLeftAndClearsWhatIsStale) {
  const std::string folder = m_gallery.Home().MakeDir("albums/again");
  ASSERT_TRUE(CopiesOf(m_photo, folder, 8));
  m_gallery.SetAlbums({{"again", folder}});
  StartWarmer();
  ASSERT_TRUE(WaitUntil([&] { return RoundEnded(0) && AllMade(folder, "p0007.jpg"); }, 60s));
  m_warmer->Stop();

  // As a stop part-way would leave it: files missing, one half written;
  // and a photo gone while no server ran.
  const std::vector<std::string> lost = WantedNames(folder, EntryOf(folder, "p0005.jpg"));
  for (const std::string& name : lost) std::filesystem::remove(m_thumbnails + "/" + name);
  const std::string half = m_gallery.Home().WriteFile("thumbnail/" + lost[0] + ".ab12Cd.part", "\xFF\xD8");
  const utimbuf longAgo{std::time(nullptr) - 86400, std::time(nullptr) - 86400};
  ASSERT_EQ(utime(half.c_str(), &longAgo), 0);
  const std::vector<std::string> gone = WantedNames(folder, EntryOf(folder, "p0006.jpg"));
  std::filesystem::remove(folder + "/p0006.jpg");
  for (const std::string& name : gone) {
    ASSERT_EQ(utime((m_thumbnails + "/" + name).c_str(), &longAgo), 0);
  }
  const std::string stranger = m_gallery.Home().WriteFile("thumbnail/notes.txt", "kept");

  StartWarmer();
  ASSERT_TRUE(WaitUntil([&] { return RoundEnded(0); }, 60s));
  EXPECT_TRUE(AllMade(folder, "p0005.jpg"));
  EXPECT_TRUE(NoneLeft(gone));
  EXPECT_FALSE(std::filesystem::exists(half));
  EXPECT_TRUE(std::filesystem::exists(stranger)) << "only the thumbnails' own names are taken out";
  EXPECT_EQ(Figures().total, 7u);
  EXPECT_EQ(Figures().done, 7u);
}

// The thumbnail folder a link to a folder of the user's: the sweep takes
// out its own stale files, today's names (in their sub-folders) and the
// earlier forms, and its own half-written ones, but nothing of the user's,
// however near its name or its folder comes; nor do the user's files
// count toward the cap. A live photo's file of the flat layout moves into
// its sub-folder as it is, where making it again would cost a decode.
TEST_F(ThumbnailWarming, TheSweepTakesOnlyTheCachesOwnFilesOutOfAUsersFolder) {
  const std::string folder = m_gallery.Home().MakeDir("albums/linked");
  ASSERT_TRUE(CopiesOf(m_photo, folder, 2));
  const std::string mine = m_gallery.Home().MakeDir("mine");
  std::filesystem::remove_all(m_thumbnails);
  std::filesystem::create_directory_symlink(mine, m_thumbnails);

  const DirectoryEntry live = EntryOf(folder, "p0000.jpg");
  DirectoryEntry gone = live;
  gone.name = "gone.jpg";
  const std::string goneSized = SizedPhotoName(folder + "/gone.jpg", gone, 240);
  const std::vector<std::string> ours = {
      "20010101000000_00001_1.jpg",  // a photo no album holds
      "20010101000000_00001_1.jpg.duration",
      goneSized,
      goneSized + ".duration",
      PhotoThumbnailName(live).substr(0, 20) + "_w240.jpg",  // the earlier sized form
      "20071203141509_12345_w2304.jpg",
      PhotoThumbnailName(live) + ".Ab12Cd.part",  // a maker stopped half-way
      SizedPhotoName(folder + "/p0000.jpg", live, 480) + ".x1Y2z3.part",
      goneSized.substr(3),  // the flat layout's, of no photo
      goneSized.substr(3) + ".x1Y2z3.part",
  };
  const std::string liveTile = SizedPhotoName(folder + "/p0000.jpg", live, 240);
  const std::string otherShard = liveTile.starts_with("00") ? "11/" : "00/";
  const std::vector<std::string> theirs = {"holiday.part",
                                           "notes.tmp.txt",
                                           "x.jpg",
                                           "x.jpg.Ab12Cd.part",
                                           "20010101000000_00001_1.jpg.tmp.77.1",
                                           "20010101000000_00001_2.jpg",
                                           goneSized.substr(0, 3) + "notes.txt",
                                           otherShard + goneSized.substr(3),
                                           "trip/" + goneSized.substr(3),
                                           goneSized.substr(0, 3) + "x/y.jpg"};
  // The live photo's tile as the flat layout kept it, bytes of its own.
  const std::string flatTile = m_gallery.Home().WriteFile("mine/" + liveTile.substr(3), "flat layout's tile");
  // A link named as a sub-folder, to a folder of the user's holding a name
  // of the cache's form: not the cache's to enter.
  std::string linkShard = "fe";
  for (const std::string& used :
       {liveTile, SizedPhotoName(folder + "/p0001.jpg", EntryOf(folder, "p0001.jpg"), 240), goneSized})
    if (used.starts_with(linkShard)) linkShard = used.starts_with("fd") ? "fc" : "fd";
  const std::string elsewhere = m_gallery.Home().MakeDir("elsewhere");
  const std::string lookalike =
      m_gallery.Home().WriteFile("elsewhere/" + linkShard + goneSized.substr(5), "the user's");
  const utimbuf weekAgo{std::time(nullptr) - 86400 * 7, std::time(nullptr) - 86400 * 7};
  ASSERT_EQ(utime(lookalike.c_str(), &weekAgo), 0);
  std::filesystem::create_directory_symlink(elsewhere, mine + "/" + linkShard);
  const utimbuf longAgo{std::time(nullptr) - 86400, std::time(nullptr) - 86400};
  for (const std::string& name : ours) {
    const std::string path = m_gallery.Home().WriteFile("mine/" + name, "\xFF\xD8");
    ASSERT_EQ(utime(path.c_str(), &longAgo), 0) << name;
  }
  // Larger than the cap on their own.
  const std::string userBytes(std::size_t{2} << 20, 'u');
  for (const std::string& name : theirs) {
    const std::string path = m_gallery.Home().WriteFile("mine/" + name, name == "x.jpg" ? userBytes : "mine");
    ASSERT_EQ(utime(path.c_str(), &longAgo), 0) << name;
  }
  CSettings(m_gallery.Config()).SetThumbnailCacheLimitMB(1);
  m_gallery.SetAlbums({{"linked", folder}});

  StartWarmer();
  ASSERT_TRUE(WaitUntil([&] { return RoundEnded(0) && AllMade(folder, "p0001.jpg"); }, 60s));
  EXPECT_TRUE(AllMade(folder, "p0000.jpg"));
  EXPECT_TRUE(std::filesystem::exists(mine + "/" + WantedNames(folder, live)[2])) << "made through the link";
  EXPECT_FALSE(std::filesystem::exists(flatTile));
  EXPECT_EQ(m_gallery.Home().ReadFile(mine + "/" + liveTile), "flat layout's tile") << "moved, not made again";
  EXPECT_TRUE(std::filesystem::exists(lookalike)) << "taken out through a link";
  for (const std::string& name : ours) EXPECT_FALSE(std::filesystem::exists(mine + "/" + name)) << name;
  std::uint64_t theirBytes = 0;
  for (const std::string& name : theirs) {
    std::error_code missing;
    const std::uintmax_t bytes = std::filesystem::file_size(mine + "/" + name, missing);
    EXPECT_FALSE(missing) << name << " was taken out";
    if (!missing) theirBytes += bytes;
  }
  const WarmingFigures figures = Figures();
  EXPECT_FALSE(figures.capped);
  EXPECT_EQ(figures.cacheBytes, CacheBytes(mine) - theirBytes) << "the cache's size is its own files'";
}

TEST_F(ThumbnailWarming, WorksAtIdlePriorityAndLeavesNoLibraryThreadThere) {
  ASSERT_EQ(IdleThreads(), 0);
  const std::string folder = m_gallery.Home().MakeDir("albums/idle");
  ASSERT_TRUE(CopiesOf(m_photo, folder, 20));
  m_gallery.SetAlbums({{"idle", folder}});
  StartWarmer();
  EXPECT_TRUE(WaitUntil([&] { return IdleThreads() > 0; }, 10s)) << "the controller";
  ASSERT_TRUE(WaitUntil([&] { return RoundEnded(0) && AllMade(folder, "p0019.jpg"); }, 60s));
  EXPECT_GT(ThreadsNamed("velto-ahead"), 0);
  m_warmer->Stop();
  // The library's own threads, started for the saves, would stay idle
  // for every listing after: none may be.
  EXPECT_EQ(IdleThreads(), 0);
}

TEST_F(ThumbnailWarming, RequestsInFlightHoldTheWorkBack) {
  const std::string folder = m_gallery.Home().MakeDir("albums/held");
  ASSERT_TRUE(CopiesOf(m_photo, folder, 30));
  m_gallery.SetAlbums({{"held", folder}});
  CRequestActivity& activity = *m_gallery.Site().activity;
  activity.Begin();  // a request that takes its time
  StartWarmer();
  ASSERT_TRUE(WaitUntil([&] { return Figures().total == 30u; }, 30s));
  // Jobs came to their turn again and again and found the request in flight.
  ASSERT_TRUE(WaitUntil([&] { return Figures().heldBack >= 20u; }, 30s));
  EXPECT_EQ(Figures().done, 0u) << "nothing is made while a request is in flight";
  activity.End();
  EXPECT_TRUE(WaitUntil([&] { return RoundEnded(0); }, 60s));
  EXPECT_EQ(Figures().done, 30u);
}

}  // namespace
}  // namespace velto::test

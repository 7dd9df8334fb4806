#include "gallery/thumbnails/ThumbnailWarmer.h"

#include <poll.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gallery/media/DecodeBudget.h"
#include "gallery/HtmlEscape.h"
#include "gallery/media/LibraryHelper.h"
#include "gallery/finding/NameIndex.h"
#include "gallery/view/FolderListings.h"
#include "gallery/thumbnails/MediaIndexWriter.h"
#include "gallery/finding/NameIndexUpdate.h"
#include "gallery/RequestActivity.h"
#include "gallery/Site.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/thumbnails/ThumbnailCache.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "gallery/view/ViewPages.h"
#include "platform/ChildProcess.h"
#include "platform/Event.h"
#include "platform/FileInfo.h"
#include "platform/FolderWalk.h"
#include "platform/FolderWatch.h"
#include "platform/FullPath.h"
#include "platform/Thread.h"

namespace velto {

namespace {

using Clock = std::chrono::steady_clock;

// A half-written file this old belongs to no maker still running.
constexpr std::int64_t kUnfinishedAgeNs = std::int64_t{3600} * 1000000000;
// While a cap is set, the folder is measured again this often: listings
// add to it without telling.
constexpr Clock::duration kMeasureEvery = std::chrono::minutes(2);
// How often a maker waiting for quiet looks again.
constexpr std::chrono::milliseconds kQuietPoll{20};

// The classes a first visit asks for: the classic listing's, and the
// view's tiles at one and two times a tile's size on screen.
std::vector<ThumbnailClass> WarmedClasses() {
  std::vector<ThumbnailClass> classes{kListingThumbnail};
  for (int box : {kTileBoxes[0], kTileBoxes[1]}) {
    if (std::optional<ThumbnailClass> tile = TileClass(box)) classes.push_back(*tile);
  }
  return classes;
}

bool IsWarmed(const DirectoryEntry& entry) {
  return entry.size > 0 && (IsViewPhoto(entry) || IsViewVideo(entry));
}

std::int64_t WallNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct CThumbnailWarmer::State {
  struct Photo {
    DirectoryEntry entry;
    PhotoStems stems;
  };
  struct Folder {
    int depth = 0;
    std::map<std::string, Photo> photos;
    std::vector<std::string> subfolders;
  };
  struct Job {
    std::string path;
    DirectoryEntry entry;
    std::vector<std::size_t> classes;  // indexes into classes: the missing ones
  };

  State(const CSite& s, WarmingOptions o) : site(s), options(o), classes(WarmedClasses()) {
    if (options.makers == 0) options.makers = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u);
  }

  // The controller's thread.
  void Control();
  void CheckAlbums(Clock::time_point now);
  void FullScan();
  void Walk(const std::string& path, int depth, std::vector<std::string>& walked, bool& readable);
  void Rescan(const std::string& path);
  void DropTree(const std::string& path);
  void HoldStems(const PhotoStems& held);
  void ReleaseStems(const PhotoStems& held);
  void ReleaseStem(const std::string& stem);
  // The photos' missing thumbnails to the makers; those made already
  // count as done.
  void Queue(const std::vector<std::pair<std::string, const Photo*>>& photos);
  void QueueFolders(const std::vector<std::string>& folderPaths);
  void Sweep(std::int64_t scanStartNs, bool mayRemove);
  void Measure();
  void EvictTo(std::vector<CacheFile> files, std::uint64_t total, std::uint64_t limit);
  void BuildNames();
  // The pages may keep their listings only while every folder is watched.
  void TellListingsKept();
  void TellNames(const std::string& path, const std::vector<std::string>& walked, const std::vector<std::string>& gone);
  bool Stopping() const { return stopping.load(); }
  // Past the cap nothing more is made ahead. The makers' own count says so
  // at once; the controller's measure of the folder, which sets capped,
  // may come only after every maker has run through the queue.
  bool PastCap(std::uint64_t limit) const {
    if (!limit) return false;
    const WarmingFigures figures = progress.Read();
    return figures.capped || figures.cacheBytes >= limit;
  }

  // A maker's thread.
  void MakeThumbnails(CLibraryHelper& helper);
  bool WaitForQuiet();
  void Make(const Job& job);
  // What a made thumbnail counts for; false when the photo is gone.
  bool Note(const Job& job, std::size_t classIndex, ThumbnailOutcome outcome, std::uint64_t limit);
  std::string FitsKey(const Job& job, std::size_t classIndex) const;

  const CSite& site;
  WarmingOptions options;
  const std::vector<ThumbnailClass> classes;
  CWarmingProgress progress;
  std::atomic<bool> stopping{false};
  std::atomic<bool> fullScanWanted{true};
  CEvent wake{CEvent::Reset::Auto};

  // The controller's alone.
  std::vector<std::string> roots;
  std::unordered_map<std::string, Folder> folders;
  // The folders entered since the last full walk, by what they are: a
  // link back up the tree is one more name, never one more folder.
  CFolderWalk walk{&stopping};
  std::unordered_map<std::string, int> stems;
  CMediaIndexWriter media{site};
  std::optional<CFolderWatch> watch;
  bool degraded = false;  // some folder has no watch
  std::map<std::string, Clock::time_point> dirty;
  Clock::time_point lastFullScan;
  Clock::time_point lastMeasure;
  Clock::time_point nextAlbumCheck;

  // Shared between the controller and the makers.
  std::atomic<std::uint64_t> limitBytes{0};

  // Shared between the controller and the makers, under cs.
  std::mutex cs;
  std::condition_variable changed;
  std::deque<Job> jobs;
  std::size_t outstanding = 0;  // queued and being made
  bool evictWanted = false;
  std::unordered_set<std::string> fits;  // photos no larger than a class's box
  // Files counted in the cache's size this round: two photos of one name
  // and second share their listing's, and a listing may have made one
  // meanwhile.
  std::unordered_set<std::string> counted;

  std::vector<std::unique_ptr<CLibraryHelper>> helpers;
  std::vector<std::thread> threads;
};

void CThumbnailWarmer::State::Control() {
  LowerToIdlePriority();
  if (options.watchFolders) watch.emplace();
  if (watch && !watch->IsOpen()) degraded = true;
  nextAlbumCheck = Clock::now();
  while (!Stopping()) {
    const Clock::time_point now = Clock::now();
    if (now >= nextAlbumCheck) CheckAlbums(now);
    if ((degraded || !watch) && now - lastFullScan >= options.rescanEvery) fullScanWanted = true;
    if (fullScanWanted.exchange(false)) FullScan();
    for (auto it = dirty.begin(); it != dirty.end() && !Stopping();) {
      if (Clock::now() - it->second < options.settle) {
        ++it;
        continue;
      }
      const std::string path = it->first;
      it = dirty.erase(it);
      Rescan(path);
      if (degraded) TellListingsKept();
    }
    bool evict = false;
    bool idle = false;
    {
      std::lock_guard lock(cs);
      evict = std::exchange(evictWanted, false);
      idle = outstanding == 0;
    }
    if (evict || (limitBytes && Clock::now() - lastMeasure >= kMeasureEvery)) Measure();
    if (idle && dirty.empty() && progress.Running()) {
      progress.EndRound();
      std::lock_guard lock(cs);
      counted.clear();
    }

    Clock::time_point due = nextAlbumCheck;
    for (const auto& [folder, seen] : dirty) due = std::min(due, seen + options.settle);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    pollfd fds[2] = {{wake.Fd(), POLLIN, 0}, {watch ? watch->Fd() : -1, POLLIN, 0}};
    ::poll(fds, 2, static_cast<int>(std::clamp<long long>(wait, 1, 1000)));
    if (fds[0].revents & POLLIN) wake.Consume();
    if (watch && (fds[1].revents & POLLIN)) {
      FolderChanges changes = watch->Read();
      if (changes.overflowed) fullScanWanted = true;
      // The pages' kept listings go at once; the rest waits for the folder to settle.
      if (site.listings) {
        if (changes.overflowed) site.listings->ForgetAll();
        for (const std::string& folder : changes.folders) site.listings->Forget(folder);
      }
      const Clock::time_point seen = Clock::now();
      for (std::string& folder : changes.folders) dirty.emplace(std::move(folder), seen);
    }
  }
}

// The album list as the pages see it: a command or another window may
// have changed the catalogue since.
void CThumbnailWarmer::State::CheckAlbums(Clock::time_point now) {
  nextAlbumCheck = now + options.albumCheckEvery;
  site.albums.RefreshWhenChanged(site.catalog);
  std::vector<std::string> albumFolders;
  site.albums.Visit([&](const std::vector<FolderRecord>& rows) {
    for (const FolderRecord& row : rows) {
      if (row.f_alias[0] != 0 && row.f_directory[0] != 0) albumFolders.push_back(row.f_directory);
    }
  });
  std::sort(albumFolders.begin(), albumFolders.end());
  albumFolders.erase(std::unique(albumFolders.begin(), albumFolders.end()), albumFolders.end());
  if (albumFolders != roots) {
    roots = std::move(albumFolders);
    fullScanWanted = true;
  }
}

void CThumbnailWarmer::State::FullScan() {
  lastFullScan = Clock::now();
  const std::int64_t startNs = WallNanoseconds();
  limitBytes = site.Settings().ThumbnailCacheLimitBytes();
  // What was queued is found again, and counted again from the start.
  {
    std::lock_guard lock(cs);
    outstanding -= jobs.size();
    jobs.clear();
    counted.clear();
  }
  progress.StartRound(true);

  std::unordered_map<std::string, Folder> previous;
  previous.swap(folders);
  stems.clear();
  dirty.clear();
  walk = CFolderWalk(&stopping);
  degraded = watch && !watch->IsOpen();
  std::vector<std::string> walked;
  bool readable = true;
  media.BeginWalk();
  for (const std::string& root : roots) {
    if (Stopping()) return;
    Walk(root, 0, walked, readable);
  }
  media.EndWalk(readable && !roots.empty() && !Stopping());
  if (watch) {
    for (const auto& [path, folder] : previous) {
      if (!folders.count(path)) watch->Remove(path);
    }
  }
  // An album that cannot be read now (a disk not there) may hold photos
  // whose thumbnails are still wanted; no album at all is a catalogue
  // that could not be read.
  TellListingsKept();
  Sweep(startNs, readable && !roots.empty());
  QueueFolders(walked);
  BuildNames();
}

void CThumbnailWarmer::State::Walk(const std::string& path, int depth, std::vector<std::string>& walked,
                                   bool& readable) {
  if (folders.count(path)) return;
  if (!walk.Enter(path, depth)) {
    if (depth == 0 && !IsDirectory(path)) readable = false;
    return;
  }
  // Watched before it is read, so nothing added meanwhile goes unseen.
  if (watch && watch->IsOpen() && watch->Add(path) == WatchResult::NoMoreWatches) degraded = true;
  std::vector<DirectoryEntry> entries;
  if (!ReadDirectoryEntries(path, false, entries)) {
    if (depth == 0) readable = false;
    if (watch) watch->Remove(path);
    walk.Leave(path);
    return;
  }
  media.FolderRead(path, entries);
  Folder& folder = folders[path];
  folder.depth = depth;
  walked.push_back(path);
  for (DirectoryEntry& entry : entries) {
    if (entry.IsDirectory()) {
      folder.subfolders.push_back(entry.name);
    } else if (IsWarmed(entry)) {
      PhotoStems held = StemsOf(JoinPath(path, entry.name), entry);
      HoldStems(held);
      std::string name = entry.name;
      folder.photos.emplace(std::move(name), Photo{std::move(entry), std::move(held)});
    }
  }
  // Looked up again: the walk below adds to folders, which may move it.
  const std::vector<std::string> subfolders = folders[path].subfolders;
  for (const std::string& name : subfolders) Walk(JoinPath(path, name), depth + 1, walked, readable);
}

void CThumbnailWarmer::State::HoldStems(const PhotoStems& held) {
  ++stems[held.listing];
  ++stems[held.sized];
}

void CThumbnailWarmer::State::ReleaseStems(const PhotoStems& held) {
  ReleaseStem(held.listing);
  ReleaseStem(held.sized);
}

void CThumbnailWarmer::State::ReleaseStem(const std::string& stem) {
  auto found = stems.find(stem);
  if (found == stems.end()) return;
  if (--found->second > 0) return;
  stems.erase(found);
  const std::uint64_t freed = RemoveStemFiles(site.folders.thumbnails, stem);
  progress.AddCacheBytes(-static_cast<std::int64_t>(freed));
}

// One folder again after a change: photos gone or rewritten lose their
// files, new ones are queued, new sub-folders walked, gone ones dropped.
void CThumbnailWarmer::State::Rescan(const std::string& path) {
  auto known = folders.find(path);
  if (known == folders.end()) return;  // its parent's look finds it
  std::vector<DirectoryEntry> entries;
  if (!ReadDirectoryEntries(path, false, entries)) {
    DropTree(path);
    UpdateNames(site, {}, {path});
    return;
  }
  media.FolderRead(path, entries);
  std::map<std::string, Photo> photos;
  std::vector<std::string> subfolders;
  for (DirectoryEntry& entry : entries) {
    if (entry.IsDirectory()) {
      subfolders.push_back(entry.name);
    } else if (IsWarmed(entry)) {
      PhotoStems its = StemsOf(JoinPath(path, entry.name), entry);
      std::string name = entry.name;
      photos.emplace(std::move(name), Photo{std::move(entry), std::move(its)});
    }
  }
  // Held before the old ones are let go, so a file both share stays.
  for (const auto& [name, photo] : photos) HoldStems(photo.stems);
  Folder& folder = known->second;
  const int depth = folder.depth;
  std::vector<std::string> gone;
  for (const std::string& name : folder.subfolders) {
    if (std::find(subfolders.begin(), subfolders.end(), name) == subfolders.end()) gone.push_back(name);
  }
  std::vector<std::string> added;
  for (const std::string& name : subfolders) {
    if (std::find(folder.subfolders.begin(), folder.subfolders.end(), name) == folder.subfolders.end())
      added.push_back(name);
  }
  std::vector<PhotoStems> oldStems;
  std::vector<std::string> fresh;  // new or rewritten
  for (const auto& [name, photo] : folder.photos) oldStems.push_back(photo.stems);
  for (const auto& [name, photo] : photos) {
    auto old = folder.photos.find(name);
    if (old == folder.photos.end() || old->second.stems != photo.stems) fresh.push_back(name);
  }
  folder.photos = std::move(photos);
  folder.subfolders = std::move(subfolders);
  // New sub-folders first: a folder renamed keeps its photos' listing
  // thumbnails (their sized files are named by their paths).
  std::vector<std::string> walked;
  bool readable = true;
  for (const std::string& name : added) Walk(JoinPath(path, name), depth + 1, walked, readable);
  for (const PhotoStems& old : oldStems) ReleaseStems(old);
  for (const std::string& name : gone) DropTree(JoinPath(path, name));
  TellNames(path, walked, gone);

  if (fresh.empty() && walked.empty()) return;
  progress.StartRound(false);
  std::vector<std::pair<std::string, const Photo*>> queued;
  const Folder& now = folders.at(path);
  for (const std::string& name : fresh) queued.emplace_back(JoinPath(path, name), &now.photos.at(name));
  Queue(queued);
  QueueFolders(walked);
}

void CThumbnailWarmer::State::DropTree(const std::string& path) {
  std::vector<std::string> dropped;
  const std::string below = path + "/";
  for (const auto& [folderPath, folder] : folders) {
    if (folderPath == path || folderPath.starts_with(below)) dropped.push_back(folderPath);
  }
  for (const std::string& folderPath : dropped) {
    auto found = folders.find(folderPath);
    std::vector<PhotoStems> oldStems;
    for (const auto& [name, photo] : found->second.photos) oldStems.push_back(photo.stems);
    folders.erase(found);
    media.FolderGone(folderPath);
    walk.Leave(folderPath);
    if (watch) watch->Remove(folderPath);
    for (const PhotoStems& old : oldStems) ReleaseStems(old);
  }
}

void CThumbnailWarmer::State::QueueFolders(const std::vector<std::string>& folderPaths) {
  std::vector<std::pair<std::string, const Photo*>> photos;
  for (const std::string& path : folderPaths) {
    auto folder = folders.find(path);
    if (folder == folders.end()) continue;
    for (const auto& [name, photo] : folder->second.photos) photos.emplace_back(JoinPath(path, name), &photo);
  }
  Queue(photos);
}

void CThumbnailWarmer::State::Queue(const std::vector<std::pair<std::string, const Photo*>>& photos) {
  std::vector<Job> queued;
  std::uint64_t made = 0;
  for (const auto& [path, photo] : photos) {
    Job job{path, photo->entry, {}};
    for (std::size_t c = 0; c < classes.size(); ++c) {
      if (FileExists(JoinPath(site.folders.thumbnails, classes[c].name(path, photo->entry)))) continue;
      std::lock_guard lock(cs);
      if (!fits.count(FitsKey(job, c))) job.classes.push_back(c);
    }
    if (job.classes.empty()) {
      ++made;
    } else {
      queued.push_back(std::move(job));
    }
  }
  progress.AddFound(photos.size(), made);
  if (queued.empty()) return;
  {
    std::lock_guard lock(cs);
    outstanding += queued.size();
    for (Job& job : queued) jobs.push_back(std::move(job));
  }
  changed.notify_all();
}

// The cache's files counted and held to its cap. After a full walk
// (mayRemove) the files of photos no album holds any more go too, and
// those of retired names, unless made since the walk began (by a listing
// of a photo the walk missed); half-written ones left by a stop go always.
// Files of other names are neither counted nor touched.
void CThumbnailWarmer::State::Sweep(std::int64_t scanStartNs, bool mayRemove) {
  const std::string& folder = site.folders.thumbnails;
  std::vector<CacheFile> kept;
  std::uint64_t total = 0;
  const std::int64_t now = WallNanoseconds();
  for (CacheFile& file : ListCacheFolder(folder)) {
    if (IsUnfinishedCacheName(file.name)) {
      if (now - file.writtenNs > kUnfinishedAgeNs) ::unlink(JoinPath(folder, file.name).c_str());
      continue;
    }
    const std::string stem = StemOfCacheName(file.name);
    const bool retired = stem.empty() && IsRetiredCacheName(file.name);
    if (stem.empty() && !retired) continue;
    if (mayRemove && (retired || !stems.count(stem)) && file.writtenNs < scanStartNs) {
      ::unlink(JoinPath(folder, file.name).c_str());
      continue;
    }
    total += file.bytes;
    kept.push_back(std::move(file));
  }
  lastMeasure = Clock::now();
  const std::uint64_t limit = limitBytes;
  progress.SetCache(total, limit);
  if (limit && total >= limit) EvictTo(std::move(kept), total, limit);
}

// Listings add to the folder without telling, and the cap may have changed.
void CThumbnailWarmer::State::Measure() {
  limitBytes = site.Settings().ThumbnailCacheLimitBytes();
  Sweep(0, false);
}

// The least recently used go first, until the folder fits its cap; from
// then on nothing more is made ahead in this round.
void CThumbnailWarmer::State::EvictTo(std::vector<CacheFile> files, std::uint64_t total, std::uint64_t limit) {
  std::sort(files.begin(), files.end(),
            [](const CacheFile& a, const CacheFile& b) { return a.lastUseNs < b.lastUseNs; });
  for (const CacheFile& file : files) {
    if (total <= limit) break;
    if (::unlink(JoinPath(site.folders.thumbnails, file.name).c_str()) == 0) total -= file.bytes;
  }
  progress.SetCapped(true);
  progress.SetCache(total, limit);
}

void CThumbnailWarmer::State::BuildNames() {
  if (!site.names) return;
  std::vector<NameEntry> names = CollectAlbumNames(site, &stopping);
  if (Stopping()) return;  // a part of the albums: the index as it was stays
  site.names->Replace(std::move(names));
  // Without a watch on every folder a change may go unseen: the search's
  // own look at the index's age takes over.
  site.names->SetKeptFresh(watch && !degraded);
}

// The search's names of the folder read again and of those walked anew;
// the sub-folders gone take theirs with them.
void CThumbnailWarmer::State::TellNames(const std::string& path, const std::vector<std::string>& walked,
                                        const std::vector<std::string>& gone) {
  std::vector<ReadFolder> read{{path, {}}};
  for (const std::string& folderPath : walked) {
    if (folderPath != path) read.push_back({folderPath, {}});
  }
  for (ReadFolder& folder : read) {
    auto found = folders.find(folder.local);
    if (found == folders.end()) continue;
    for (const auto& [name, photo] : found->second.photos) folder.files.push_back(&photo.entry);
  }
  std::vector<std::string> goneLocal;
  for (const std::string& name : gone) goneLocal.push_back(JoinPath(path, name));
  UpdateNames(site, read, goneLocal);
}

void CThumbnailWarmer::State::TellListingsKept() {
  if (site.listings) site.listings->SetKept(watch && watch->IsOpen() && !degraded);
}

std::string CThumbnailWarmer::State::FitsKey(const Job& job, std::size_t classIndex) const {
  return std::to_string(classes[classIndex].box) + ":" + std::to_string(job.entry.size) + ":" +
         std::to_string(job.entry.writeTime) + ":" + job.path;
}

bool CThumbnailWarmer::State::WaitForQuiet() {
  std::unique_lock lock(cs);
  while (!Stopping()) {
    if (!site.activity || site.activity->QuietFor(options.quietAfterRequests)) return true;
    changed.wait_for(lock, kQuietPoll);
  }
  return false;
}

void CThumbnailWarmer::State::MakeThumbnails(CLibraryHelper& helper) {
  LowerToIdlePriority();
  CLibraryHelper::Install(&helper);
  DecodeOnThisThread();
  DecodeWithoutSlot();
  for (;;) {
    Job job;
    {
      std::unique_lock lock(cs);
      changed.wait(lock, [this] { return Stopping() || !jobs.empty(); });
      if (Stopping()) break;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    Make(job);
    bool last = false;
    {
      std::lock_guard lock(cs);
      last = --outstanding == 0;
    }
    if (last) wake.Set();
  }
  CLibraryHelper::Install(nullptr);
}

// The classes missing when the job was queued come from one decode of the
// photo where it allows, else one by one, each after a quiet moment.
void CThumbnailWarmer::State::Make(const Job& job) {
  const std::string escaped = EscapePercentSigns(job.path);
  if (job.classes.size() > 1) {
    if (!WaitForQuiet()) return;
    const std::uint64_t limit = limitBytes;
    if (PastCap(limit)) return;
    std::vector<CThumbnailMaker::Wanted> wanted;
    for (std::size_t c : job.classes) wanted.push_back({classes[c], classes[c].name(job.path, job.entry)});
    const std::optional<std::vector<ThumbnailOutcome>> outcomes =
        CThumbnailMaker(site.folders.thumbnails, classes[job.classes.front()], site.raw).MakeTogether(escaped, wanted);
    if (outcomes) {
      for (std::size_t i = 0; i < job.classes.size(); ++i) {
        if (!Note(job, job.classes[i], (*outcomes)[i], limit)) break;
      }
      progress.AddDone();
      return;
    }
  }
  for (std::size_t c : job.classes) {
    if (!WaitForQuiet()) return;
    const std::uint64_t limit = limitBytes;
    if (PastCap(limit)) return;  // not done
    const ThumbnailClass& sizeClass = classes[c];
    const ThumbnailOutcome outcome =
        CThumbnailMaker(site.folders.thumbnails, sizeClass, site.raw).Make(escaped, sizeClass.name(job.path, job.entry));
    if (!Note(job, c, outcome, limit)) break;
  }
  progress.AddDone();
}

bool CThumbnailWarmer::State::Note(const Job& job, std::size_t c, ThumbnailOutcome outcome, std::uint64_t limit) {
  const std::string name = classes[c].name(job.path, job.entry);
  if (outcome == ThumbnailOutcome::Ready) {
    // Missing when it was queued: made now, here or by a listing.
    bool first = false;
    {
      std::lock_guard lock(cs);
      first = counted.insert(name).second;
    }
    if (first) progress.AddCacheBytes(GetFileInfo(JoinPath(site.folders.thumbnails, name)).size);
    // The count is near enough to say when to look; only the folder
    // itself, counted by the controller, says the cap is reached.
    if (limit && progress.Read().cacheBytes >= limit) {
      std::lock_guard lock(cs);
      evictWanted = true;
      wake.Set();
    }
  } else if (outcome == ThumbnailOutcome::PhotoItself) {
    std::lock_guard lock(cs);
    fits.insert(FitsKey(job, c));
  } else if (outcome == ThumbnailOutcome::NoSuchPhoto) {
    return false;
  }
  return true;
}

CThumbnailWarmer::CThumbnailWarmer(const CSite& site, WarmingOptions options)
    : m_state(std::make_unique<State>(site, options)) {}

CThumbnailWarmer::~CThumbnailWarmer() { Stop(); }

bool CThumbnailWarmer::Start() {
  State& state = *m_state;
  if (!state.threads.empty()) return true;
  state.stopping = false;
  try {
    // Made here, at the caller's priority, before each thread lowers its own.
    for (unsigned i = 0; i < state.options.makers; ++i) {
      state.helpers.push_back(std::make_unique<CLibraryHelper>());
      CLibraryHelper& helper = *state.helpers.back();
      state.threads.emplace_back([&state, &helper] { state.MakeThumbnails(helper); });
    }
    state.threads.emplace_back([&state] { state.Control(); });
  } catch (const std::system_error&) {
    Stop();
    return false;
  }
  return true;
}

void CThumbnailWarmer::Stop() {
  State& state = *m_state;
  if (state.threads.empty()) return;
  {
    std::lock_guard lock(state.cs);
    state.stopping = true;
  }
  state.changed.notify_all();
  state.wake.Set();
  // A video's helper would hold its maker for seconds.
  CancelChildren();
  for (std::thread& thread : state.threads) thread.join();
  ResumeChildren();
  state.threads.clear();
  state.helpers.clear();
  if (state.site.names) state.site.names->SetKeptFresh(false);
  if (state.site.listings) state.site.listings->SetKept(false);
  // A later start walks everything again.
  state.folders.clear();
  state.walk = CFolderWalk(&state.stopping);
  state.stems.clear();
  state.roots.clear();
  state.watch.reset();
  state.jobs.clear();
  state.outstanding = 0;
  state.fullScanWanted = true;
  state.progress.EndRound();
}

const CWarmingProgress& CThumbnailWarmer::Progress() const { return m_state->progress; }

}  // namespace velto

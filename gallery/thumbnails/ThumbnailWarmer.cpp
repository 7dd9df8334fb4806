#include "gallery/thumbnails/ThumbnailWarmer.h"

#include <malloc.h>
#include <poll.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gallery/FolderListings.h"
#include "gallery/Site.h"
#include "gallery/finding/NameIndex.h"
#include "gallery/finding/NameIndexUpdate.h"
#include "gallery/media/DecodeService.h"
#include "gallery/thumbnails/CacheKeeper.h"
#include "gallery/thumbnails/MediaIndexWriter.h"
#include "gallery/thumbnails/WarmingJobs.h"
#include "gallery/thumbnails/WarmingTree.h"
#include "gallery/thumbnails/WarmingWatches.h"
#include "platform/ChildProcess.h"
#include "platform/Event.h"
#include "platform/Thread.h"

namespace velto {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// The controller's state and its four parts: the watches, the folder tree,
// the cache's keeper and the jobs.
struct CThumbnailWarmer::State {
  State(const CSite& s, WarmingOptions o)
      : site(s),
        options(o),
        watches(o.watchFolders, o.settle),
        keeper(s, progress),
        tree(watches, &stopping, [this](const std::string& stem) { keeper.RemoveStem(stem); }),
        jobs(s, progress, keeper, stopping, wake, o.quietAfterRequests),
        media(s) {
    tree.OnRead(
        [this](const std::string& folder, const std::vector<DirectoryEntry>& entries) {
          return media.FolderRead(folder, entries);
        },
        [this](const std::string& folder, std::vector<DirectoryEntry>& files) { return media.Recall(folder, files); });
  }

  // The controller's thread.
  void Control();
  void CheckAlbums(Clock::time_point now);
  void FullScan();
  void Rescan(const std::string& path);
  void BuildNames();
  // The search's names of a folder read again, those walked anew and those gone.
  void TellNames(const std::string& path, const CWarmingTree::Change& change);
  // The pages may keep their listings only while every folder is watched.
  void TellListingsKept();
  bool Stopping() const { return stopping.load(); }

  const CSite& site;
  WarmingOptions options;
  CWarmingProgress progress;
  std::atomic<bool> stopping{false};
  std::atomic<bool> fullScanWanted{true};
  CEvent wake{CEvent::Reset::Auto};
  CWarmingWatches watches;
  CCacheKeeper keeper;
  CWarmingTree tree;
  CWarmingJobs jobs;
  CMediaIndexWriter media;

  // The controller's alone.
  std::vector<std::string> roots;
  Clock::time_point lastFullScan;
  Clock::time_point nextAlbumCheck;

  std::thread controller;
};

void CThumbnailWarmer::State::Control() {
  LowerToIdlePriority();
  watches.Open();
  nextAlbumCheck = Clock::now();
  while (!Stopping()) {
    const Clock::time_point now = Clock::now();
    if (now >= nextAlbumCheck) CheckAlbums(now);
    if (!watches.Complete() && now - lastFullScan >= options.rescanEvery) fullScanWanted = true;
    if (fullScanWanted.exchange(false)) FullScan();
    while (!Stopping()) {
      const std::optional<std::string> path = watches.NextSettled(Clock::now());
      if (!path) break;
      Rescan(*path);
    }
    // Idle asked first: a last job asks for a measure before it counts
    // itself done, so the round never ends before the measure it asked for.
    const bool idle = jobs.Idle();
    if (keeper.MeasureDue(Clock::now())) keeper.Measure();
    if (idle && watches.NothingChanged() && progress.Running()) {
      progress.EndRound();
      jobs.StartRound();
      // A round's queue held a job a photo, freed in small pieces between
      // the pieces still held: the pages they filled go back to the system.
      malloc_trim(0);
    }

    Clock::time_point due = watches.Due(nextAlbumCheck);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    pollfd fds[2] = {{wake.Fd(), POLLIN, 0}, {watches.Fd(), POLLIN, 0}};
    ::poll(fds, 2, static_cast<int>(std::clamp<long long>(wait, 1, 1000)));
    if (fds[0].revents & POLLIN) wake.Consume();
    // The pages' kept listings go at once; the rest waits for the folder to settle.
    const auto forget = [this](const std::string& folder) {
      if (site.listings) site.listings->Forget(folder);
    };
    if ((fds[1].revents & POLLIN) && watches.Read(forget)) {
      fullScanWanted = true;
      if (site.listings) site.listings->ForgetAll();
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
  const std::int64_t startNs = CacheClockNow();
  keeper.ReadLimit();
  // What was queued is found again, and counted again from the start.
  jobs.DropQueued();
  progress.StartRound(true);

  watches.StartOver();
  std::vector<std::string> walked;
  bool readable = true;
  media.BeginWalk();
  tree.WalkAll(roots, walked, readable);
  if (Stopping()) return;
  media.EndWalk(readable && !roots.empty());
  TellListingsKept();
  // An album that cannot be read now (a disk not there) may hold photos
  // whose thumbnails are still wanted; no album at all is a catalogue
  // that could not be read.
  keeper.Sweep(startNs, readable && !roots.empty(), [this](const std::string& stem) { return tree.Holds(stem); });
  // A folder at a time: the photos of every album are never all in memory.
  for (const std::string& folder : walked) jobs.Queue(tree.PhotosOf({folder}));
  BuildNames();
}

// One folder again after a change: what is new or rewritten is queued,
// and the photos of new sub-folders.
void CThumbnailWarmer::State::Rescan(const std::string& path) {
  const CWarmingTree::Change change = tree.Rescan(path);
  for (const std::string& gone : change.gone) media.FolderGone(gone);
  // A change the index could not take: the search walks the albums itself.
  if (!media.Whole() && site.names && site.names->KeptInIndex()) site.names->SetKeptFresh(false);
  TellNames(path, change);
  if (!watches.Complete()) TellListingsKept();
  if (change.fresh.empty() && change.walked.empty()) return;
  progress.StartRound(false);
  jobs.Queue(change.fresh);
  for (const std::string& folder : change.walked) jobs.Queue(tree.PhotosOf({folder}));
}

void CThumbnailWarmer::State::TellNames(const std::string& path, const CWarmingTree::Change& change) {
  // Kept in the media index: the rescan wrote them there already.
  if (site.names && site.names->KeptInIndex()) return;
  std::vector<ReadFolder> read;
  const bool gone = std::find(change.gone.begin(), change.gone.end(), path) != change.gone.end();
  if (!gone) read.push_back({path, {}});
  for (const std::string& folder : change.walked) read.push_back({folder, {}});
  std::vector<std::vector<CWarmingTree::PhotoAt>> photos;
  for (ReadFolder& folder : read) {
    photos.push_back(tree.PhotosOf({folder.local}));
    for (const CWarmingTree::PhotoAt& photo : photos.back()) folder.files.push_back(&photo.second);
  }
  UpdateNames(site, read, change.gone);
}

void CThumbnailWarmer::State::TellListingsKept() {
  if (site.listings) site.listings->SetKept(watches.Complete());
}

void CThumbnailWarmer::State::BuildNames() {
  if (!site.names) return;
  // Every folder watched and its rows written: the search reads its names
  // from the media index, which every rescan keeps current.
  if (site.media && watches.Complete() && media.Whole()) {
    site.names->SetKeptFresh(true, &site);
    return;
  }
  std::vector<NameEntry> names = CollectAlbumNames(site, &stopping);
  if (Stopping()) return;  // a part of the albums: the index as it was stays
  site.names->Replace(std::move(names));
  // Without a watch on every folder a change may go unseen: the search's
  // own look at the index's age takes over.
  site.names->SetKeptFresh(watches.Complete());
}

CThumbnailWarmer::CThumbnailWarmer(const CSite& site, WarmingOptions options)
    : m_state(std::make_unique<State>(site, options)) {}

CThumbnailWarmer::~CThumbnailWarmer() { Stop(); }

bool CThumbnailWarmer::Start() {
  State& state = *m_state;
  if (state.controller.joinable()) return true;
  state.stopping = false;
  // Here, at the caller's priority: the threads lower their own.
  if (!state.site.decode->StartAhead()) return false;
  try {
    state.controller = std::thread([&state] { state.Control(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CThumbnailWarmer::Stop() {
  State& state = *m_state;
  if (!state.controller.joinable()) return;
  state.stopping = true;
  state.wake.Set();
  // A video's helper would hold its job for seconds; only work done ahead
  // runs in this group, so the requests' helpers run on.
  CChildGroup& children = state.site.decode->AheadChildren();
  children.Cancel();
  state.controller.join();
  state.jobs.Stop();
  children.Resume();
  if (state.site.names) state.site.names->SetKeptFresh(false);
  if (state.site.listings) state.site.listings->SetKept(false);
  // A later start walks everything again.
  state.tree.Clear();
  state.roots.clear();
  state.watches.Close();
  state.fullScanWanted = true;
  state.progress.EndRound();
}

const CWarmingProgress& CThumbnailWarmer::Progress() const { return m_state->progress; }

}  // namespace velto

/*
 * Turns photos into thumbnail work on the decode service and keeps count of it. Queue finds which
 * size classes of a photo have no file yet and hands over one job a photo; on a decode thread Run
 * calls Make, which waits for quiet, looks at the cap, makes the files and passes each outcome to
 * Note. The controller and the jobs share the outstanding count, the fits bits and the counted
 * names, all under m_cs. The stopping flag must be set before Stop is called, or waiting jobs
 * would go on waiting.
 */
#include "gallery/thumbnails/WarmingJobs.h"

#include <optional>

#include "gallery/HtmlEscape.h"
#include "gallery/RequestActivity.h"
#include "gallery/Site.h"
#include "gallery/media/DecodeService.h"
#include "gallery/thumbnails/CacheKeeper.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "gallery/thumbnails/WarmingProgress.h"
#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// How often a job waiting for quiet looks again.
constexpr std::chrono::milliseconds kQuietPoll{20};

// A class's place in this list is its index in job.classes and its bit in m_fits. Those masks are
// eight bits wide, so the list must not grow past eight.
std::vector<ThumbnailClass> WarmedClasses() {
  std::vector<ThumbnailClass> classes{kListingThumbnail};
  for (int box : {kTileBoxes[0], kTileBoxes[1]}) {
    if (std::optional<ThumbnailClass> tile = TileClass(box)) classes.push_back(*tile);
  }
  return classes;
}

}  // namespace

CWarmingJobs::CWarmingJobs(const CSite& site, CWarmingProgress& progress, CCacheKeeper& keeper,
                           const std::atomic<bool>& stopping, CEvent& wake,
                           std::chrono::milliseconds quietAfterRequests)
    : m_site(site),
      m_progress(progress),
      m_keeper(keeper),
      m_stopping(stopping),
      m_wake(wake),
      m_quietAfterRequests(quietAfterRequests),
      m_classes(WarmedClasses()) {}

void CWarmingJobs::Queue(const std::vector<CWarmingTree::PhotoAt>& photos) {
  std::vector<Job> queued;
  std::uint64_t made = 0;
  for (const auto& [path, entry] : photos) {
    Job job{path, entry, {}};
    // The key holds the photo's version, so a rewritten photo is not judged by the bits of its old
    // content.
    const std::uint64_t fitsKey = FitsKey(job);
    for (std::size_t c = 0; c < m_classes.size(); ++c) {
      if (FileExists(JoinPath(m_site.folders.thumbnails, m_classes[c].name(path, entry)))) continue;
      std::lock_guard lock(m_cs);
      auto fits = m_fits.find(fitsKey);
      // Say the listing file exists and the mask is 4 (binary 100): class 0 is skipped for its
      // file, class 2 for its bit, and only class 1 is queued.
      if (fits == m_fits.end() || !(fits->second & (1u << c))) job.classes.push_back(c);
    }
    if (job.classes.empty()) {
      ++made;
    } else {
      queued.push_back(std::move(job));
    }
  }
  // Added before any job is handed over, so a job that ends quickly finds its photo already in the
  // total.
  m_progress.AddFound(photos.size(), made);
  for (Job& job : queued) {
    {
      std::lock_guard lock(m_cs);
      // Counted before the hand-over: the job may end before Ahead returns, and its decrement
      // would wrap an unsigned count still at 0.
      ++m_nOutstanding;
    }
    if (m_site.decode->Ahead(this, [this, job = std::move(job)](const DecodeContext& context) { Run(job, context); }))
      continue;
    std::lock_guard lock(m_cs);
    --m_nOutstanding;  // no thread to make it: the next round finds it again
  }
}

void CWarmingJobs::DropQueued() {
  // Only jobs not yet started are subtracted here; a running one takes itself off the count in
  // Run.
  const std::size_t dropped = m_site.decode->DropAhead(this);
  std::lock_guard lock(m_cs);
  m_nOutstanding -= dropped;
  m_counted.clear();
}

void CWarmingJobs::Stop() {
  { std::lock_guard lock(m_cs); }  // a job between its look at the flag and its wait sees it
  m_changed.notify_all();
  // Dropped first, so the wait below is for running jobs only, not for the whole queue.
  m_site.decode->DropAhead(this);
  m_site.decode->AwaitAhead(this);
  std::lock_guard lock(m_cs);
  // Dropped jobs never reach Run, so their share of the count is cleared here.
  m_nOutstanding = 0;
}

bool CWarmingJobs::Idle() {
  std::lock_guard lock(m_cs);
  return m_nOutstanding == 0;
}

void CWarmingJobs::StartRound() {
  std::lock_guard lock(m_cs);
  m_counted.clear();
}

std::uint64_t CWarmingJobs::FitsKey(const Job& job) {
  // The colons keep the numbers apart: size 12 with time 3 and size 1 with time 23 would otherwise
  // both begin "123".
  return std::hash<std::string>{}(std::to_string(job.entry.size) + ":" + std::to_string(job.entry.writeTime) + ":" +
                                  job.path);
}

// True once requests have been quiet long enough, false when stopping. The wait lets go of m_cs,
// so other jobs can count meanwhile, and Stop's notify cuts it short.
bool CWarmingJobs::WaitForQuiet() {
  std::unique_lock lock(m_cs);
  while (!m_stopping) {
    if (!m_site.activity || m_site.activity->QuietFor(m_quietAfterRequests)) return true;
    m_progress.AddHeldBack();
    m_changed.wait_for(lock, kQuietPoll);
  }
  return false;
}

void CWarmingJobs::Run(const Job& job, const DecodeContext& context) {
  Make(job, context);
  bool last = false;
  {
    std::lock_guard lock(m_cs);
    // Reached however Make ended, so a job given up still leaves the count.
    last = --m_nOutstanding == 0;
  }
  if (last) m_wake.Set();
}

// The classes missing when the job was queued come from one decode of the
// photo where it allows, else one by one, each after a quiet moment.
void CWarmingJobs::Make(const Job& job, const DecodeContext& context) {
  // The maker takes the escaped path, but name() gets the plain one, as in Queue, so both arrive
  // at the same file name.
  const std::string escaped = EscapePercentSigns(job.path);
  if (job.classes.size() > 1) {
    if (!WaitForQuiet()) return;
    const std::uint64_t limit = m_keeper.Limit();
    // Left without AddDone: the photo stays in the total as not done.
    if (m_keeper.PastCap(limit)) return;
    std::vector<CThumbnailMaker::Wanted> wanted;
    // Built in the order of job.classes, which lets outcome i be matched to class i below.
    for (std::size_t c : job.classes) wanted.push_back({m_classes[c], m_classes[c].name(job.path, job.entry)});
    const std::optional<std::vector<ThumbnailOutcome>> outcomes =
        CThumbnailMaker(*m_site.decode, m_site.folders.thumbnails, m_classes[job.classes.front()], m_site.raw)
            .MakeTogether(escaped, wanted, context);
    if (outcomes) {
      for (std::size_t i = 0; i < job.classes.size(); ++i) {
        if (!Note(job, job.classes[i], (*outcomes)[i], limit)) break;
      }
      m_progress.AddDone();
      return;
    }
  }
  // Also reached when the joint decode gave no outcomes. Waiting anew for each class lets requests
  // in between two thumbnails.
  for (std::size_t c : job.classes) {
    if (!WaitForQuiet()) return;
    const std::uint64_t limit = m_keeper.Limit();
    if (m_keeper.PastCap(limit)) return;  // not done
    const ThumbnailClass& sizeClass = m_classes[c];
    const ThumbnailOutcome outcome = CThumbnailMaker(*m_site.decode, m_site.folders.thumbnails, sizeClass, m_site.raw)
                                         .Make(escaped, sizeClass.name(job.path, job.entry), context);
    if (!Note(job, c, outcome, limit)) break;
  }
  // A photo that vanished is counted too, since nothing is left to do for it.
  m_progress.AddDone();
}

// A None outcome leaves no trace here, so a later Queue that finds the file still missing tries
// again.
bool CWarmingJobs::Note(const Job& job, std::size_t c, ThumbnailOutcome outcome, std::uint64_t limit) {
  const std::string name = m_classes[c].name(job.path, job.entry);
  if (outcome == ThumbnailOutcome::Ready) {
    // Missing when it was queued: made now, here or by a listing.
    bool first = false;
    {
      std::lock_guard lock(m_cs);
      first = m_counted.insert(name).second;
    }
    if (first) m_progress.AddCacheBytes(GetFileInfo(JoinPath(m_site.folders.thumbnails, name)).size);
    // The count is near enough to say when to look; only the folder
    // itself, counted by the controller, says the cap is reached.
    if (limit && m_progress.Read().cacheBytes >= limit) {
      m_keeper.WantMeasure();
      m_wake.Set();
    }
  } else if (outcome == ThumbnailOutcome::PhotoItself) {
    std::lock_guard lock(m_cs);
    // Class 2 sets 1 << 2 = 4, the bit Queue tests before it asks for that class again.
    m_fits[FitsKey(job)] |= static_cast<std::uint8_t>(1u << c);
  } else if (outcome == ThumbnailOutcome::NoSuchPhoto) {
    return false;
  }
  return true;
}

}  // namespace velto

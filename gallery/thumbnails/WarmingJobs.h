#pragma once
// The warmer's jobs: a photo's missing thumbnails of the classes a first
// visit asks for (the listing's and the view's tiles at one and two times
// their size), queued as work done ahead on the site's decode service.
// Each job waits for a quiet moment between requests, stops short past
// the cache's cap, and counts what it made.
//
//   CWarmingJobs jobs(site, progress, keeper, stopping, wake, 300ms);
//   jobs.Queue(tree.PhotosOf(walked));
//   if (jobs.Idle()) ... the round is over
//   jobs.DropQueued();                 // a full walk finds them again

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gallery/thumbnails/ThumbnailClass.h"
#include "gallery/thumbnails/ThumbnailOutcome.h"
#include "gallery/thumbnails/WarmingTree.h"
#include "platform/Event.h"

namespace velto {

struct CSite;
struct DecodeContext;
class CCacheKeeper;
class CWarmingProgress;

class CWarmingJobs {
 public:
  // wake is set when the last job queued has ended, and when the count
  // of the cache reached its cap.
  CWarmingJobs(const CSite& site, CWarmingProgress& progress, CCacheKeeper& keeper, const std::atomic<bool>& stopping,
               CEvent& wake, std::chrono::milliseconds quietAfterRequests);

  // The photos' missing thumbnails queued; those made already count as done.
  void Queue(const std::vector<CWarmingTree::PhotoAt>& photos);
  // The jobs queued and not started are dropped.
  void DropQueued();
  // Once stopping is set: its jobs waiting for quiet end at once, and this
  // returns when none runs.
  void Stop();
  // None queued and none being made.
  bool Idle();
  // A new round counts the cache's files anew.
  void StartRound();

 private:
  struct Job {
    std::string path;
    DirectoryEntry entry;
    std::vector<std::size_t> classes;  // indexes into m_classes: the missing ones
  };

  // On a decode thread for work done ahead.
  void Run(const Job& job, const DecodeContext& context);
  bool WaitForQuiet();
  void Make(const Job& job, const DecodeContext& context);
  // What a made thumbnail counts for; false when the photo is gone.
  bool Note(const Job& job, std::size_t classIndex, ThumbnailOutcome outcome, std::uint64_t limit);
  // The photo's version: its path, size and write time, hashed.
  static std::uint64_t FitsKey(const Job& job);

  const CSite& m_site;
  CWarmingProgress& m_progress;
  CCacheKeeper& m_keeper;
  const std::atomic<bool>& m_stopping;
  CEvent& m_wake;
  const std::chrono::milliseconds m_quietAfterRequests;
  const std::vector<ThumbnailClass> m_classes;

  // Shared between the controller and the jobs it queued.
  std::mutex m_cs;
  std::condition_variable m_changed;
  std::size_t m_nOutstanding = 0;  // queued and being made
  // Photos no larger than a class's box, one bit a class: a library of
  // small photos holds one for each.
  std::unordered_map<std::uint64_t, std::uint8_t> m_fits;
  // Files counted in the cache's size this round: two photos of one name
  // and second share their listing's, and a listing may have made one
  // meanwhile.
  std::unordered_set<std::string> m_counted;
};

}  // namespace velto

#pragma once
// The threads that decode photos for one site. A fixed pool at normal
// priority runs what requests ask for, each caller waiting for its own;
// threads at idle priority, also one a core, run work done ahead of
// requests (the warmer's), only while no request's work is queued or
// running. Each side has its own share of decode memory, so work done
// ahead never holds memory, a thread or a lock that a request waits for,
// and however many threads warm, their decodes together stay within
// theirs.
//
//   CDecodeService& decode = *site.decode;
//   decode.Request(works);            // on the pool; returns when all have ended
//   decode.StartAhead();              // at normal priority, before any Ahead
//   decode.Ahead(this, work);         // queued behind every request
//   decode.DropAhead(this);           // the queued dropped
//   decode.AwaitAhead(this);          // and the running waited for

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gallery/media/DecodeBudget.h"
#include "gallery/media/LibraryHelper.h"
#include "gallery/media/ThumbnailFailures.h"
#include "platform/ChildProcess.h"

namespace velto {

// What one decode runs with: the memory it may take, the group its helper
// programs' children run in (the requests' or the work done ahead's, each
// cancelled alone), the site's photos known to fail (one memory for
// requests and work done ahead alike), what a video's helpers may take
// together and, on a thread at idle priority, the helper its library saves
// run on (libvips' threads, started by whoever saves first, are lent to
// every later caller and inherit their creator's priority).
struct DecodeContext {
  CDecodeBudget& budget;
  CChildGroup& children;
  CThumbnailFailures& failures;
  int videoTimeLimitMs;
  CLibraryHelper* saves = nullptr;
};

// Beside the requests' 512 MiB, a share for each thread of work done
// ahead: a camera's 12 MP progressive JPEG, whose coefficients are held
// whole (about 40 MiB with its bytes), so that every idle core may warm
// one; a smaller budget held a camera library's progressive photos to a
// few cores. In all at least enough for one video's helper with its frame
// (about 150 MiB) or one 50 MP progressive JPEG; a photo larger is left to
// its listing.
constexpr std::size_t kAheadDecodeBytesPerThread = std::size_t{48} << 20;
constexpr std::size_t kAheadDecodeBudget = std::size_t{192} << 20;

struct DecodeServiceOptions {
  unsigned requestThreads = 0;  // 0: one a core
  unsigned aheadThreads = 0;    // 0: one a core
  std::size_t requestBytes = kThumbnailDecodeBudget;
  std::size_t aheadBytes = 0;   // 0: kAheadDecodeBytesPerThread a thread, at least kAheadDecodeBudget
  int videoTimeLimitMs = 5000;  // a video's two helpers together
};

// Counted since the service began.
struct DecodeCounts {
  std::uint64_t requestsDone = 0;
  std::uint64_t aheadStarted = 0;
  std::uint64_t aheadDone = 0;
};

class CDecodeService {
 public:
  using Work = std::function<void(const DecodeContext&)>;

  explicit CDecodeService(DecodeServiceOptions options = {});
  ~CDecodeService();  // waits for the works running, drops the rest
  CDecodeService(const CDecodeService&) = delete;
  CDecodeService& operator=(const CDecodeService&) = delete;

  // Runs every work on the pool, all callers' in the order asked, and
  // returns once each has ended. The pool starts on the first request;
  // without it the works run here, one after another.
  void Request(const std::vector<Work>& works);
  // Starts the threads for work done ahead and their helpers, from a
  // thread at normal priority; false when none could be started.
  bool StartAhead();
  // Queued for the threads at idle priority; false when they are not
  // started. owner names whose work it is, for DropAhead.
  bool Ahead(const void* owner, Work work);
  // The owner's queued works dropped; their number.
  std::size_t DropAhead(const void* owner);
  // Until none of the owner's works runs.
  void AwaitAhead(const void* owner);

  CDecodeBudget& RequestBudget() { return m_requestBudget; }
  // The helper programs' children of requests' works (and of the site's
  // pages that run helpers themselves), and those of work done ahead: the
  // server's stop cancels the first, the warmer's the second.
  CChildGroup& RequestChildren() { return m_requestChildren; }
  CChildGroup& AheadChildren() { return m_aheadChildren; }
  int VideoTimeLimitMs() const { return m_options.videoTimeLimitMs; }
  // The photos of this service's site that gave no thumbnail.
  CThumbnailFailures& Failures() { return m_failures; }
  DecodeCounts Counts() const;
  // The threads started so far: the pool, the threads for work done ahead
  // and their helpers.
  std::size_t ThreadCount() const;

 private:
  struct Batch;
  struct Asked {
    const Work* work;
    Batch* batch;
  };
  struct AheadWork {
    const void* owner;
    Work work;
  };

  bool StartRequests();
  void ServeRequests();
  void ServeAhead(CLibraryHelper& helper);

  DecodeServiceOptions m_options;
  CDecodeBudget m_requestBudget;
  CDecodeBudget m_aheadBudget;
  CChildGroup m_requestChildren;
  CChildGroup m_aheadChildren;
  CThumbnailFailures m_failures{kRememberedThumbnailFailures};

  mutable std::mutex m_requestMutex;
  std::condition_variable m_requestChanged;
  std::deque<Asked> m_asked;
  bool m_bRequestsStarted = false;
  std::vector<std::thread> m_requestThreads;
  // Request works queued or running: work done ahead starts only at 0.
  // Read without the requests' lock, which no thread at idle priority
  // ever takes.
  std::atomic<std::size_t> m_nRequestsPending{0};
  std::atomic<std::uint64_t> m_nRequestsDone{0};

  mutable std::mutex m_aheadMutex;
  std::condition_variable m_aheadChanged;
  std::deque<AheadWork> m_ahead;
  std::vector<const void*> m_aheadRunning;  // the owner of each work running
  bool m_bAheadStarted = false;
  std::vector<std::unique_ptr<CLibraryHelper>> m_helpers;
  std::vector<std::thread> m_aheadThreads;
  std::atomic<std::uint64_t> m_nAheadStarted{0};
  std::atomic<std::uint64_t> m_nAheadDone{0};

  std::atomic<bool> m_bStopping{false};
};

}  // namespace velto

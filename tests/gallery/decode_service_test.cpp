// The decode threads of a site: requests run on the pool and each caller
// gets its own back; work done ahead runs at idle priority, in memory of its
// own, and starts nothing while a request's work is queued or running.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "gallery/media/DecodeService.h"
#include "gallery/media/PhotoHeader.h"
#include "gallery/media/ScaleToJpeg.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// A door that work waits at until the test opens it.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(m_mutex);
      m_bOpen = true;
    }
    m_changed.notify_all();
  }
  void Pass() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_bOpen; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bOpen = false;
};

DecodeServiceOptions Small(unsigned requestThreads, unsigned aheadThreads) {
  DecodeServiceOptions options;
  options.requestThreads = requestThreads;
  options.aheadThreads = aheadThreads;
  options.requestBytes = 1000;
  options.aheadBytes = 100;
  return options;
}

TEST(DecodeService, CallersAtOnceEachGetTheirOwnWorksRunOnThePool) {
  CDecodeService decode(Small(3, 1));
  constexpr int kCallers = 8;
  constexpr int kWorks = 25;
  std::mutex cs;
  std::set<std::thread::id> ran;
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::vector<std::vector<int>> results(kCallers, std::vector<int>(kWorks, 0));
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      std::vector<CDecodeService::Work> works;
      for (int w = 0; w < kWorks; ++w) {
        works.push_back([&, c, w](const DecodeContext& context) {
          const int now = ++running;
          for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
          }
          EXPECT_EQ(&context.budget, &decode.RequestBudget());
          EXPECT_EQ(context.saves, nullptr) << "a request's saves run where it runs";
          {
            std::lock_guard lock(cs);
            ran.insert(std::this_thread::get_id());
          }
          results[c][w] = c * 1000 + w;
          --running;
        });
      }
      decode.Request(works);
      // Back only once every work of this caller has ended.
      for (int w = 0; w < kWorks; ++w) EXPECT_EQ(results[c][w], c * 1000 + w) << c << " " << w;
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (std::thread& caller : callers) EXPECT_EQ(ran.count(caller.get_id()), 0u);
  EXPECT_LE(ran.size(), 3u);
  EXPECT_LE(most.load(), 3);
  EXPECT_EQ(decode.Counts().requestsDone, static_cast<std::uint64_t>(kCallers * kWorks));
  EXPECT_EQ(decode.ThreadCount(), 3u) << "the pool, and nothing for work done ahead, which never started";
}

// A request's works, each taking a while, all find the ahead queue where
// it stood when they were asked: its thread finishes what it had begun
// and takes nothing more until the last of them has ended.
TEST(DecodeService, WorkDoneAheadStartsNothingWhileRequestsAreQueuedOrRunning) {
  CDecodeService decode(Small(1, 1));
  ASSERT_TRUE(decode.StartAhead());
  Gate first;
  std::atomic<int> aheadRan{0};
  const int owner = 0;
  ASSERT_TRUE(decode.Ahead(&owner, [&](const DecodeContext&) {
    first.Pass();
    ++aheadRan;
  }));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(decode.Ahead(&owner, [&](const DecodeContext&) { ++aheadRan; }));
  EXPECT_TRUE(WaitUntil([&] { return decode.Counts().aheadStarted == 1; }));

  std::vector<std::uint64_t> startedSeen;
  std::vector<CDecodeService::Work> works;
  works.push_back([&](const DecodeContext&) {
    first.Open();
    EXPECT_TRUE(WaitUntil([&] { return decode.Counts().aheadDone == 1; }));  // its thread is free from here on
  });
  for (int i = 0; i < 10; ++i) {
    works.push_back([&](const DecodeContext&) {
      std::this_thread::sleep_for(20ms);  // a decode's while, longer than the ahead thread's look
      startedSeen.push_back(decode.Counts().aheadStarted);
    });
  }
  decode.Request(works);
  EXPECT_EQ(startedSeen, std::vector<std::uint64_t>(10, 1));
  EXPECT_TRUE(WaitUntil([&] { return decode.Counts().aheadDone == 5; }));
  EXPECT_EQ(aheadRan.load(), 5);
}

// Work done ahead may hold all of its own memory and stand still: a
// request still gets the whole of its budget at once.
TEST(DecodeService, WorkDoneAheadHoldsNoMemoryOfTheRequests) {
  CDecodeService decode(Small(2, 2));
  ASSERT_TRUE(decode.StartAhead());
  Gate release;
  std::atomic<bool> holding{false};
  const int owner = 0;
  ASSERT_TRUE(decode.Ahead(&owner, [&](const DecodeContext& context) {
    CBudgetShare all(context.budget, context.budget.Limit());
    EXPECT_TRUE(all.Held());
    holding = true;
    release.Pass();
  }));
  EXPECT_TRUE(WaitUntil([&] { return holding.load(); }));
  bool got = false;
  decode.Request({[&](const DecodeContext& context) {
    got = context.budget.TryGrow(context.budget.Limit());
    if (got) context.budget.Release(context.budget.Limit(), false);
  }});
  release.Open();
  EXPECT_TRUE(got);
  decode.AwaitAhead(&owner);
}

TEST(DecodeService, WorkDoneAheadRunsAtIdlePriorityAndSavesAtNormalPriority) {
  CDecodeService decode(Small(1, 1));
  int requestPolicy = -1;
  decode.Request({[&](const DecodeContext&) { requestPolicy = sched_getscheduler(0); }});
  ASSERT_TRUE(decode.StartAhead());
  std::atomic<int> aheadPolicy{-1};
  std::atomic<int> savePolicy{-1};
  const int owner = 0;
  ASSERT_TRUE(decode.Ahead(&owner, [&](const DecodeContext& context) {
    aheadPolicy = sched_getscheduler(0);
    ASSERT_NE(context.saves, nullptr);
    RunLibraryCall(context.saves, [&] { savePolicy = sched_getscheduler(0); });
  }));
  EXPECT_TRUE(WaitUntil([&] { return decode.Counts().aheadDone == 1; }));
  EXPECT_NE(requestPolicy, SCHED_IDLE);
  EXPECT_EQ(aheadPolicy.load(), SCHED_IDLE);
  EXPECT_NE(savePolicy.load(), SCHED_IDLE);
  EXPECT_EQ(decode.ThreadCount(), 3u) << "the pool, one thread for work done ahead and its helper";
}

// By default every core has a thread for work done ahead, each taking a
// work at once; their decodes together still hold no more than the ahead
// budget, so those that do not fit wait for memory, not for a thread.
TEST(DecodeService, WorkDoneAheadTakesEveryCoreWithinItsOwnMemory) {
  DecodeServiceOptions options = Small(1, 0);
  options.aheadBytes = 100;
  CDecodeService decode(options);
  ASSERT_TRUE(decode.StartAhead());
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(decode.ThreadCount(), 2 * cores) << "a thread a core and its helper; the pool waits for a request";

  Gate gate;
  std::mutex cs;
  std::set<std::thread::id> ran;
  std::atomic<int> holding{0};
  std::atomic<int> most{0};
  const int owner = 0;
  const std::size_t works = 2 * cores;
  for (std::size_t i = 0; i < works; ++i) {
    ASSERT_TRUE(decode.Ahead(&owner, [&](const DecodeContext& context) {
      {
        std::lock_guard lock(cs);
        ran.insert(std::this_thread::get_id());
      }
      CBudgetShare share(context.budget, 40);  // two fit in 100 bytes
      ASSERT_TRUE(share.Held());
      const int now = ++holding;
      for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      gate.Pass();
      --holding;
    }));
  }
  EXPECT_TRUE(WaitUntil([&] { return decode.Counts().aheadStarted == cores; }));
  EXPECT_TRUE(WaitUntil([&] { return holding.load() == static_cast<int>(std::min<std::size_t>(cores, 2)); }));
  gate.Open();
  EXPECT_TRUE(WaitUntil([&] { return decode.Counts().aheadDone == works; }));
  EXPECT_EQ(ran.size(), cores) << "each core's thread took work";
  EXPECT_EQ(most.load(), static_cast<int>(std::min<std::size_t>(cores, 2))) << "never more than the budget holds";
  EXPECT_EQ(decode.RequestBudget().InUse(), 0u);
}

// With the budget it has by default, every thread ahead holds at once what
// a camera's 12 MP progressive photo costs the maker (its bytes, then the
// decode with its coefficients whole), so a library of them warms on every
// core, not on the few a fixed budget held.
TEST(DecodeService, EveryThreadAheadHoldsACamerasProgressiveDecodeAtOnce) {
  PhotoHeader camera;
  camera.width = 4000;
  camera.height = 3000;
  camera.bands = 3;
  camera.jpeg = camera.progressive = true;
  camera.chromaDivisor = 4;
  const std::size_t bytes = std::size_t{6} << 20;
  const std::size_t needed = bytes + kHeaderAllowance + DecodeCost(camera, 8);
  for (const unsigned threads : {1u, 4u, 16u}) {
    SCOPED_TRACE(threads);
    DecodeServiceOptions options;
    options.requestThreads = 1;
    options.aheadThreads = threads;
    CDecodeService decode(options);
    ASSERT_TRUE(decode.StartAhead());
    Gate gate;
    std::atomic<unsigned> tried{0}, grown{0};
    const int owner = 0;
    for (unsigned i = 0; i < threads; ++i) {
      ASSERT_TRUE(decode.Ahead(&owner, [&](const DecodeContext& context) {
        CBudgetShare share(context.budget, bytes + kHeaderAllowance);
        grown += share.TryGrowTo(needed);
        ++tried;
        gate.Pass();
      }));
    }
    // One that does not fit waits for memory the others hold at the gate:
    // looked at for a while, then the gate opens anyway.
    WaitUntil([&] { return tried.load() == threads; });
    EXPECT_EQ(tried.load(), threads) << "a thread waited for memory";
    gate.Open();
    decode.AwaitAhead(&owner);
    EXPECT_EQ(grown.load(), threads);
  }
}

// An owner's queued works are dropped and counted, another owner's run, and
// the owner's running one is waited for.
TEST(DecodeService, DropAheadTakesOutOneOwnersQueuedWorks) {
  CDecodeService decode(Small(1, 1));
  ASSERT_TRUE(decode.StartAhead());
  const int mine = 0, theirs = 0;
  Gate gate;
  std::atomic<int> mineRan{0}, theirsRan{0};
  ASSERT_TRUE(decode.Ahead(&mine, [&](const DecodeContext&) {
    gate.Pass();
    ++mineRan;
  }));
  EXPECT_TRUE(WaitUntil([&] { return decode.Counts().aheadStarted == 1; }));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(decode.Ahead(&mine, [&](const DecodeContext&) { ++mineRan; }));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(decode.Ahead(&theirs, [&](const DecodeContext&) { ++theirsRan; }));
  EXPECT_EQ(decode.DropAhead(&mine), 3u);
  EXPECT_EQ(decode.DropAhead(&mine), 0u);
  gate.Open();
  decode.AwaitAhead(&mine);
  EXPECT_EQ(mineRan.load(), 1) << "the running one ended; the dropped never ran";
  EXPECT_TRUE(WaitUntil([&] { return theirsRan.load() == 2; }));
  EXPECT_EQ(decode.Counts().aheadDone, 3u);
}

}  // namespace
}  // namespace velto::test

/*
 * Runs CThread on real threads to check exit codes, ids, timed joins and destruction. Where a
 * thread must stay alive, it blocks on a manual-reset event until the test sets it.
 */
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Event.h"
#include "tests/support/WaitUntil.h"

namespace velto {
namespace {

TEST(ThreadTest, RunsAndReportsItsExitCodeAndId) {
  CThread thread;
  std::atomic<unsigned long> seenId{0};
  ASSERT_TRUE(thread.Start([&] {
    seenId = CurrentThreadId();
    return kThreadExitCode;
  }));
  EXPECT_TRUE(thread.Join());
  EXPECT_EQ(thread.ExitCode(), 4660u);
  // Read after Join, so the thread's store to seenId has happened.
  EXPECT_EQ(seenId.load(), thread.Id());
  EXPECT_NE(thread.Id(), CurrentThreadId());
}

TEST(ThreadTest, JoinWithTimeLimitReturnsFalseWhileTheThreadRuns) {
  CEvent release(CEvent::Reset::Manual);
  CThread thread;
  ASSERT_TRUE(thread.Start([&] {
    release.Wait(-1);
    return 7u;
  }));
  // The thread cannot end before release is set, so the 50 ms must run out.
  EXPECT_FALSE(thread.Join(50));
  release.Set();
  EXPECT_TRUE(thread.Join(5000));
  EXPECT_EQ(thread.ExitCode(), 7u);
}

TEST(ThreadTest, SmallStackThreadsRunManyAtOnce) {
  constexpr int kThreads = 200;
  CEvent release(CEvent::Reset::Manual);
  std::atomic<int> running{0};
  std::vector<CThread> threads(kThreads);
  for (CThread& t : threads) {
    ASSERT_TRUE(t.Start(
        [&] {
          ++running;
          release.Wait(-1);
          return kThreadExitCode;
        },
        kSmallStack));
  }
  // Each thread counts itself, then blocks, so 200 is reached only with all alive together.
  EXPECT_TRUE(test::WaitUntil([&] { return running == kThreads; }));
  release.Set();
  for (CThread& t : threads) EXPECT_TRUE(t.Join(5000));
}

TEST(ThreadTest, DestructorJoinsAThreadNeverJoined) {
  std::atomic<bool> done{false};
  {
    CThread thread;
    ASSERT_TRUE(thread.Start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = true;
      return 0u;
    }));
  }
  // Set about 20 ms after the start, so true here only because the destructor waited.
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace velto

/*
 * Exercises an event that threads wait on and that also offers a descriptor for poll. A manual
 * event stays set until cleared, while an automatic one is used up by the first wait that
 * succeeds.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <thread>

namespace velto {
namespace {

TEST(EventTest, ManualResetStaysSetUntilCleared) {
  CEvent event(CEvent::Reset::Manual);
  ASSERT_TRUE(event.IsValid());
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  event.Set();  // setting twice is still one signal
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));  // every waiter sees it
  EXPECT_TRUE(event.IsSet());
  event.Clear();
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.Wait(10));
}

TEST(EventTest, AutoResetIsTakenByOneWait) {
  CEvent event(CEvent::Reset::Auto);
  event.Set();
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
}

TEST(EventTest, AutoResetWakesExactlyOneOfManyWaiters) {
  CEvent event(CEvent::Reset::Auto);
  std::atomic<int> woken{0};
  std::thread waiters[4];
  // The waiters that miss the signal give up after 300 ms and add 0. It doesn't matter if Set runs
  // before they start, as the signal stays until one takes it.
  for (auto& t : waiters) t = std::thread([&] { woken += event.Wait(300) ? 1 : 0; });
  event.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken, 1);
}

TEST(EventTest, SetFromAnotherThreadWakesAWaitWithoutLimit) {
  CEvent event(CEvent::Reset::Manual);
  std::thread setter([&] { event.Set(); });
  // -1 means no time limit. Setting before or after this wait begins both work, because a manual
  // event stays set.
  EXPECT_TRUE(event.Wait(-1));
  setter.join();
}

TEST(EventTest, WaitableInOnePollWithOtherDescriptors) {
  CEvent event(CEvent::Reset::Manual);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pollfd waits[2] = {{pipeFds[0], POLLIN, 0}, {event.Fd(), POLLIN, 0}};
  EXPECT_EQ(poll(waits, 2, 0), 0);
  event.Set();
  EXPECT_EQ(poll(waits, 2, 0), 1);
  EXPECT_TRUE(waits[1].revents & POLLIN);
  EXPECT_FALSE(waits[0].revents);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
}  // namespace velto

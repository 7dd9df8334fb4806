#include "gallery/access/SignInThrottle.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

using Clock = CSignInThrottle::Clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// A steady clock's reading far from its epoch, as on a machine up for days.
const Clock::time_point kNow = Clock::time_point(std::chrono::hours(100));

std::string Address(int i) { return "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250); }

TEST(SignInThrottle, FiveFreeAttemptsThenEachWaitDoublesUpToItsCeiling) {
  CSignInThrottle throttle;
  Clock::time_point now = kNow;
  for (int i = 1; i < CSignInThrottle::kFreeAttempts; ++i) {
    EXPECT_EQ(throttle.RecordFailure("192.0.2.9", now), Clock::duration::zero()) << "attempt " << i;
    EXPECT_EQ(throttle.WaitBefore("192.0.2.9", now), Clock::duration::zero());
  }
  Clock::duration expected = seconds(1);
  for (int i = 0; i < 14; ++i) {
    const Clock::duration wait = throttle.RecordFailure("192.0.2.9", now);
    EXPECT_EQ(wait, std::min(expected, CSignInThrottle::kLongestWait)) << "failure " << 5 + i;
    EXPECT_EQ(throttle.WaitBefore("192.0.2.9", now), wait);
    EXPECT_EQ(throttle.WaitBefore("192.0.2.9", now + wait), Clock::duration::zero());
    EXPECT_EQ(throttle.WaitBefore("192.0.2.10", now), Clock::duration::zero()) << "another address is not slowed";
    now += wait;
    expected *= 2;
  }
}

// Whatever the clock's phase within its second when the wait starts, the
// wait lasts its whole second: a nanosecond before its end it still holds.
TEST(SignInThrottle, AWaitOfOneSecondLastsOneSecondFromAnyStart) {
  const nanoseconds phases[] = {nanoseconds(0),         nanoseconds(1),          milliseconds(1),
                                milliseconds(500),      milliseconds(999),       nanoseconds(999'999'999)};
  for (nanoseconds phase : phases) {
    CSignInThrottle throttle;
    const Clock::time_point start = kNow + phase;
    for (int i = 1; i < CSignInThrottle::kFreeAttempts; ++i) throttle.RecordFailure("a", start);
    ASSERT_EQ(throttle.RecordFailure("a", start), seconds(1)) << phase.count();
    for (nanoseconds later : {nanoseconds(0), nanoseconds(milliseconds(1)), nanoseconds(milliseconds(999)),
                              seconds(1) - nanoseconds(1)}) {
      EXPECT_EQ(throttle.WaitBefore("a", start + later), seconds(1) - later)
          << "phase " << phase.count() << " ns, " << later.count() << " ns in";
    }
    EXPECT_EQ(throttle.WaitBefore("a", start + seconds(1)), Clock::duration::zero()) << phase.count();
  }
}

TEST(SignInThrottle, SuccessOrAQuietHourStartsAfresh) {
  CSignInThrottle throttle;
  for (int i = 0; i < 8; ++i) throttle.RecordFailure("a", kNow);
  throttle.RecordSuccess("a");
  EXPECT_EQ(throttle.WaitBefore("a", kNow), Clock::duration::zero());
  EXPECT_EQ(throttle.RecordFailure("a", kNow), Clock::duration::zero());

  for (int i = 0; i < 8; ++i) throttle.RecordFailure("b", kNow);
  EXPECT_EQ(throttle.RecordFailure("b", kNow + CSignInThrottle::kForgetAfter + std::chrono::minutes(5)),
            Clock::duration::zero());
}

// Many addresses, each within its free attempts, as an attack from a
// whole network sends them: past the burst every address waits, a fresh
// one and the right password too, one interval per wrong password.
TEST(SignInThrottle, ManyAddressesTogetherMeetTheOverallLimit) {
  CSignInThrottle throttle;
  constexpr int kAddresses = 240;
  Clock::time_point now = kNow;
  // One wrong password from each address, each sent the moment it is let
  // through.
  for (int i = 0; i < kAddresses; ++i) {
    const std::string address = Address(i);
    now += throttle.WaitBefore(address, now);
    EXPECT_EQ(throttle.RecordFailure(address, now), Clock::duration::zero()) << "no address's own wait";
  }
  // The burst went at once; each further one waited its interval.
  EXPECT_EQ(now - kNow, (kAddresses - CSignInThrottle::kOverallBurst) * CSignInThrottle::kOverallInterval);

  const Clock::duration wait = throttle.WaitBefore("192.0.2.77", now);
  EXPECT_GT(wait, Clock::duration::zero()) << "a fresh address is held too";
  EXPECT_LE(wait, CSignInThrottle::kOverallInterval);
  EXPECT_EQ(throttle.OverallWait(now), wait);
}

TEST(SignInThrottle, TheRightPasswordGetsThroughOnceTheAttackStops) {
  CSignInThrottle throttle;
  // The burst spent in one instant by as many addresses.
  for (int i = 0; i < CSignInThrottle::kOverallBurst; ++i) throttle.RecordFailure(Address(i), kNow);
  const std::string guest = "192.0.2.50";
  EXPECT_EQ(throttle.WaitBefore(guest, kNow), CSignInThrottle::kOverallInterval);
  EXPECT_EQ(throttle.WaitBefore(guest, kNow + CSignInThrottle::kOverallInterval - nanoseconds(1)), nanoseconds(1));
  // One interval on, the guest's password is looked at; being right it
  // costs nothing, and the guest after it is let through as well.
  const Clock::time_point later = kNow + CSignInThrottle::kOverallInterval;
  EXPECT_EQ(throttle.WaitBefore(guest, later), Clock::duration::zero());
  throttle.RecordSuccess(guest);
  EXPECT_EQ(throttle.WaitBefore("192.0.2.51", later), Clock::duration::zero());
  // A quiet spell of a whole burst's intervals gives the whole burst back.
  const Clock::time_point rested = later + CSignInThrottle::kOverallBurst * CSignInThrottle::kOverallInterval;
  for (int i = 0; i < CSignInThrottle::kOverallBurst; ++i) {
    EXPECT_EQ(throttle.OverallWait(rested), Clock::duration::zero()) << i;
    throttle.RecordFailure(Address(1000 + i), rested);
  }
  EXPECT_EQ(throttle.OverallWait(rested), CSignInThrottle::kOverallInterval);
}

TEST(SignInThrottle, MemoryIsBoundedWhateverTheNumberOfAddresses) {
  CSignInThrottle throttle;
  const std::size_t addresses = 3 * CSignInThrottle::kMaxAddresses;
  for (std::size_t i = 0; i < addresses; ++i) {
    throttle.RecordFailure("10.0." + std::to_string(i), kNow + seconds(i));
    ASSERT_LE(throttle.RememberedAddresses(), CSignInThrottle::kMaxAddresses);
  }
  // The latest address keeps its count: four more failures make it wait.
  const std::string latest = "10.0." + std::to_string(addresses - 1);
  const Clock::time_point later = kNow + seconds(addresses);
  for (int i = 0; i < 3; ++i) throttle.RecordFailure(latest, later);
  EXPECT_GT(throttle.RecordFailure(latest, later), Clock::duration::zero());
}

}  // namespace
}  // namespace velto

/*
 * Drives the sign-in throttle with invented clock values, so that hours of waiting are tested
 * without sleeping. Failures are recorded per address, and the wait that RecordFailure returns
 * must agree with what WaitBefore reports afterwards. The tests cover growth of the wait,
 * forgetting, and the limit on remembered addresses.
 */
#include "gallery/SignInThrottle.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

constexpr std::time_t kNow = 1800000000;

TEST(SignInThrottle, FiveFreeAttemptsThenEachWaitDoublesUpToItsCeiling) {
  CSignInThrottle throttle;
  std::time_t now = kNow;
  for (int i = 1; i < CSignInThrottle::kFreeAttempts; ++i) {
    EXPECT_EQ(throttle.RecordFailure("192.0.2.9", now), 0) << "attempt " << i;
    EXPECT_EQ(throttle.WaitBefore("192.0.2.9", now), 0);
  }
  // The failure that reaches kFreeAttempts is the first to cost a wait: 1 second, then 2, 4, 8 and
  // so on, until the ceiling cuts the doubling.
  long expected = 1;
  for (int i = 0; i < 14; ++i) {
    const long wait = throttle.RecordFailure("192.0.2.9", now);
    EXPECT_EQ(wait, std::min(expected, CSignInThrottle::kLongestWaitSeconds)) << "failure " << 5 + i;
    EXPECT_EQ(throttle.WaitBefore("192.0.2.9", now), wait);
    EXPECT_EQ(throttle.WaitBefore("192.0.2.9", now + wait), 0);
    EXPECT_EQ(throttle.WaitBefore("192.0.2.10", now), 0) << "another address is not slowed";
    now += wait;
    expected *= 2;
  }
}

TEST(SignInThrottle, SuccessOrAQuietHourStartsAfresh) {
  CSignInThrottle throttle;
  for (int i = 0; i < 8; ++i) throttle.RecordFailure("a", kNow);
  throttle.RecordSuccess("a");
  EXPECT_EQ(throttle.WaitBefore("a", kNow), 0);
  EXPECT_EQ(throttle.RecordFailure("a", kNow), 0);

  // Eight failures go past the free ones, so a result of 0 below can only come from forgetting.
  for (int i = 0; i < 8; ++i) throttle.RecordFailure("b", kNow);
  EXPECT_EQ(throttle.RecordFailure("b", kNow + CSignInThrottle::kForgetAfterSeconds + 300), 0);
}

TEST(SignInThrottle, MemoryIsBoundedWhateverTheNumberOfAddresses) {
  CSignInThrottle throttle;
  const std::size_t addresses = 3 * CSignInThrottle::kMaxAddresses;
  for (std::size_t i = 0; i < addresses; ++i) {
    throttle.RecordFailure("10.0." + std::to_string(i), kNow + static_cast<std::time_t>(i));
    ASSERT_LE(throttle.RememberedAddresses(), CSignInThrottle::kMaxAddresses);
  }
  // The latest address keeps its count: four more failures make it wait.
  const std::string latest = "10.0." + std::to_string(addresses - 1);
  // One second after the last recorded failure, so time never runs backwards for this address.
  const std::time_t later = kNow + static_cast<std::time_t>(addresses);
  for (int i = 0; i < 3; ++i) throttle.RecordFailure(latest, later);
  EXPECT_GT(throttle.RecordFailure(latest, later), 0);
}

}  // namespace
}  // namespace velto

/*
 * Holds wrong passwords to two limits: a doubling wait for each address, kept in a map, and a
 * schedule shared by all addresses, kept as a single time point. RecordFailure moves both forward
 * and WaitBefore reports the longer of the two. One mutex guards both, and OverallWaitHeld and
 * ForgetQuiet expect their caller to hold it.
 */
#include "gallery/access/SignInThrottle.h"

#include <algorithm>

namespace velto {

CSignInThrottle::Clock::duration CSignInThrottle::WaitBefore(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(m_cs);
  Clock::duration wait = OverallWaitHeld(now);
  auto found = m_failures.find(address);
  if (found != m_failures.end() && found->second.waitUntil > now)
    wait = std::max(wait, found->second.waitUntil - now);
  return wait;
}

CSignInThrottle::Clock::duration CSignInThrottle::OverallWait(Clock::time_point now) {
  std::lock_guard lock(m_cs);
  return OverallWaitHeld(now);
}

CSignInThrottle::Clock::duration CSignInThrottle::OverallWaitHeld(Clock::time_point now) const {
  // With a burst of 20 and 5 s each, this is 95 s before the due time. From a quiet start, 19
  // failures at one moment still leave no wait; the 20th puts the due time 100 s ahead, so the
  // wait is 5 s.
  const Clock::time_point open = m_overallDue - (kOverallBurst - 1) * kOverallInterval;
  return open > now ? open - now : Clock::duration::zero();
}

CSignInThrottle::Clock::duration CSignInThrottle::RecordFailure(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(m_cs);
  // Starting from now at the earliest keeps quiet hours from adding up to a larger burst.
  m_overallDue = std::max(m_overallDue, now) + kOverallInterval;
  // Making room comes before the reference below is taken, since erasing that entry would leave it
  // dangling.
  if (m_failures.size() >= kMaxAddresses && m_failures.find(address) == m_failures.end()) ForgetQuiet(now);
  Failures& failures = m_failures[address];
  if (failures.count > 0 && now - failures.last >= kForgetAfter) failures = Failures{};
  ++failures.count;
  failures.last = now;
  if (failures.count < kFreeAttempts) return Clock::duration::zero();
  // The fifth failure waits 1 s, the sixth 2 s, then 4 s, ...
  const int doublings = std::min(failures.count - kFreeAttempts, 20);
  // The 14th failure waits 512 s; the 15th would wait 1024 s and is cut to 900 s. The bound of 20
  // keeps the shift in range however high the count goes.
  const Clock::duration wait = std::min(kLongestWait, Clock::duration(std::chrono::seconds(1L << doublings)));
  failures.waitUntil = now + wait;
  return wait;
}

// The overall schedule stays as it is: a right password clears its own address only.
void CSignInThrottle::RecordSuccess(const std::string& address) {
  std::lock_guard lock(m_cs);
  m_failures.erase(address);
}

std::size_t CSignInThrottle::RememberedAddresses() {
  std::lock_guard lock(m_cs);
  return m_failures.size();
}

void CSignInThrottle::ForgetQuiet(Clock::time_point now) {
  std::erase_if(m_failures, [now](const auto& entry) {
    return now - entry.second.last >= kForgetAfter && entry.second.waitUntil <= now;
  });
  // Still full: every address is in the middle of its waits. Forget the
  // half that failed longest ago rather than grow without end.
  if (m_failures.size() >= kMaxAddresses) {
    std::vector<Clock::time_point> lasts;
    lasts.reserve(m_failures.size());
    for (const auto& entry : m_failures) lasts.push_back(entry.second.last);
    std::nth_element(lasts.begin(), lasts.begin() + lasts.size() / 2, lasts.end());
    const Clock::time_point cut = lasts[lasts.size() / 2];
    // Entries equal to the median go too, so at least half are dropped even when many share one
    // time.
    std::erase_if(m_failures, [cut](const auto& entry) { return entry.second.last <= cut; });
  }
}

}  // namespace velto

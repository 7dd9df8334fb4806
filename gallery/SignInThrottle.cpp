/*
 * Keeps a failure count and a wait deadline per address in one map under one mutex. A caller asks
 * WaitBefore first, then reports the outcome with RecordFailure or RecordSuccess. The mutex is
 * released between those calls, so a caller that wants check and report to be one step must hold
 * its own lock around them.
 */
#include "gallery/SignInThrottle.h"

#include <algorithm>

namespace velto {

long CSignInThrottle::WaitBefore(const std::string& address, std::time_t now) {
  std::lock_guard lock(m_cs);
  auto found = m_failures.find(address);
  if (found == m_failures.end() || found->second.waitUntil <= now) return 0;
  return static_cast<long>(found->second.waitUntil - now);
}

long CSignInThrottle::RecordFailure(const std::string& address, std::time_t now) {
  std::lock_guard lock(m_cs);
  if (m_failures.size() >= kMaxAddresses && m_failures.find(address) == m_failures.end()) ForgetQuiet(now);
  Failures& failures = m_failures[address];
  // No running wait is cut short here: the longest is 900 s, well under the 3600 s of quiet
  // needed.
  if (failures.count > 0 && now - failures.last >= kForgetAfterSeconds) failures = Failures{};
  ++failures.count;
  failures.last = now;
  if (failures.count < kFreeAttempts) return 0;
  // The fifth failure waits 1 s, the sixth 2 s, then 4 s, ...
  const int doublings = std::min(failures.count - kFreeAttempts, 20);
  // The 14th failure gives 1 << 9 = 512 s; the 15th gives 1024, cut to 900. Capping the doublings
  // at 20 keeps the shift within a long however high the count climbs.
  const long wait = std::min(kLongestWaitSeconds, 1L << doublings);
  failures.waitUntil = now + wait;
  return wait;
}

void CSignInThrottle::RecordSuccess(const std::string& address) {
  std::lock_guard lock(m_cs);
  m_failures.erase(address);
}

std::size_t CSignInThrottle::RememberedAddresses() {
  std::lock_guard lock(m_cs);
  return m_failures.size();
}

// Runs with m_cs already held by RecordFailure, so it must not lock it again.
void CSignInThrottle::ForgetQuiet(std::time_t now) {
  std::erase_if(m_failures, [now](const auto& entry) {
    return now - entry.second.last >= kForgetAfterSeconds && entry.second.waitUntil <= now;
  });
  // Still full: every address is in the middle of its waits. Forget the
  // half that failed longest ago rather than grow without end.
  if (m_failures.size() >= kMaxAddresses) {
    std::vector<std::time_t> lasts;
    lasts.reserve(m_failures.size());
    for (const auto& entry : m_failures) lasts.push_back(entry.second.last);
    std::nth_element(lasts.begin(), lasts.begin() + lasts.size() / 2, lasts.end());
    const std::time_t cut = lasts[lasts.size() / 2];
    // Entries equal to the cut go too, so at least half are dropped, and more when many share that
    // second.
    std::erase_if(m_failures, [cut](const auto& entry) { return entry.second.last <= cut; });
  }
}

}  // namespace velto

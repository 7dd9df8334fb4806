#pragma once
// Slows down guessing of the guest password. After five wrong passwords
// from one address, each further attempt from it waits twice as long as the
// last, up to a quarter of an hour; an address that stays quiet for an hour
// starts afresh. Across all addresses together, wrong passwords are held to
// a burst and then a steady rate, so that many addresses guess no faster
// than a few. Waits are kept on the steady clock at its own resolution, so
// a wait of one second lasts one second. Safe to use from several threads.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace velto {

class CSignInThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kFreeAttempts = 5;
  static constexpr Clock::duration kLongestWait = std::chrono::minutes(15);
  static constexpr Clock::duration kForgetAfter = std::chrono::hours(1);
  // Addresses remembered at most; past it the quiet ones are forgotten first.
  static constexpr std::size_t kMaxAddresses = 10000;
  // Wrong passwords from all addresses at once before the overall limit
  // holds: a few guests mistyping on their phones at the same party.
  static constexpr int kOverallBurst = 20;
  // Then one wrong password for each of these, from all addresses together:
  // more than honest typing ever needs, and at most 17,280 guesses a day
  // however many addresses ask. A guest who comes after an attack waits at
  // most this long for a password to be looked at.
  static constexpr Clock::duration kOverallInterval = std::chrono::seconds(5);

  // How long a password the address sends must still wait before it is
  // looked at: the longer of its own wait and the overall one; zero when
  // it may try now.
  Clock::duration WaitBefore(const std::string& address, Clock::time_point now);
  // The overall part of any address's wait.
  Clock::duration OverallWait(Clock::time_point now);
  // Counts a wrong password; returns the wait the address now has to keep
  // on its own (zero while it is within its free attempts).
  Clock::duration RecordFailure(const std::string& address, Clock::time_point now);
  void RecordSuccess(const std::string& address);
  std::size_t RememberedAddresses();
  // One password check at a time: each takes about 64 MiB and a tenth of
  // a second, so posts from many addresses at once queue here instead of
  // taking the machine's memory. The wait is looked at under it too, so
  // posts sent side by side cannot all slip past one wait.
  std::unique_lock<std::mutex> OneCheckAtATime() { return std::unique_lock(m_csCheck); }

 private:
  struct Failures {
    int count = 0;
    Clock::time_point last{};
    Clock::time_point waitUntil{};
  };
  void ForgetQuiet(Clock::time_point now);
  Clock::duration OverallWaitHeld(Clock::time_point now) const;

  std::mutex m_cs;
  std::mutex m_csCheck;
  std::unordered_map<std::string, Failures> m_failures;
  // The overall limit as a schedule: each wrong password is due one
  // interval after the one before it, or now if that is later; a password
  // is looked at while the schedule runs less than a burst ahead of now.
  Clock::time_point m_overallDue{};
};

}  // namespace velto

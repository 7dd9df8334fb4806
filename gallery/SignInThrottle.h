#pragma once
// Slows down guessing of the guest password: after five wrong passwords
// from one address, each further attempt waits twice as long as the last,
// up to a quarter of an hour. An address that stays quiet for an hour
// starts afresh. Safe to use from several threads.

#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace velto {

class CSignInThrottle {
 public:
  static constexpr int kFreeAttempts = 5;
  static constexpr long kLongestWaitSeconds = 15 * 60;
  static constexpr long kForgetAfterSeconds = 60 * 60;
  // Addresses remembered at most; past it the quiet ones are forgotten first.
  static constexpr std::size_t kMaxAddresses = 10000;

  // Seconds the address must still wait before a password it sends is
  // looked at; 0 when it may try now.
  long WaitBefore(const std::string& address, std::time_t now);
  // Counts a wrong password; returns the wait it now has to keep (0 while
  // it is within its free attempts).
  long RecordFailure(const std::string& address, std::time_t now);
  void RecordSuccess(const std::string& address);
  std::size_t RememberedAddresses();

 private:
  struct Failures {
    int count = 0;
    std::time_t last = 0;
    std::time_t waitUntil = 0;
  };
  void ForgetQuiet(std::time_t now);

  std::mutex m_cs;
  std::unordered_map<std::string, Failures> m_failures;
};

}  // namespace velto

/*
 * Runs one password attempt from start to finish: wait for the turn, ask the throttle, check the
 * hash, then report the result back to the throttle. A held-back address is turned away before the
 * costly hash, and its attempt is not recorded as another failure.
 */
#include "gallery/access/PasswordCheck.h"

#include <chrono>

#include "gallery/access/GuestPassword.h"
#include "gallery/access/SignInThrottle.h"

namespace velto {

namespace {

constexpr const char* kWrongPasswordText = "That is not the password. Please try again.";

void Log(const CSite& site, const std::string& line) {
  // The site's log is optional.
  if (site.log) site.log(line);
}

// A wait as the whole seconds a person is told, rounded up: "wait 1
// second" while 0.2 s are left, never "wait 0 seconds".
std::string SecondsText(CSignInThrottle::Clock::duration wait) {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(wait).count());
}

}  // namespace

PasswordCheck CheckPasswordThrottled(const CSite& site, const std::string& address, const std::string& hash,
                                     const std::string& password, const std::string& what) {
  CSignInThrottle& throttle = *site.signInThrottle;
  // Held until the function returns, so the next attempt is judged only after this one's result
  // has been recorded, and one hash at a time takes memory.
  std::unique_lock lock = throttle.OneCheckAtATime();
  const auto checkedAt = CSignInThrottle::Clock::now();  // after any queueing
  if (auto wait = throttle.WaitBefore(address, checkedAt); wait > wait.zero()) {
    // Only chooses the log's wording; the guest reads the same message in both cases.
    const bool everyone = throttle.OverallWait(checkedAt) >= wait;
    Log(site, what + " from " + address + " refused unchecked: " +
                  (everyone ? "too many wrong passwords from all addresses; " + SecondsText(wait) + " s more"
                            : "it must wait " + SecondsText(wait) + " s more after wrong passwords"));
    return {PasswordVerdict::kWait,
            "Too many wrong passwords. Please wait " + SecondsText(wait) + " seconds before you try again."};
  }
  if (!GuestPasswordMatches(hash, password)) {
    // A wrong password is logged only when it brings a wait.
    if (auto wait = throttle.RecordFailure(address, checkedAt); wait > wait.zero())
      Log(site, what + " from " + address + ": another wrong password; its next attempt waits " + SecondsText(wait) +
                    " s");
    return {PasswordVerdict::kWrong, kWrongPasswordText};
  }
  throttle.RecordSuccess(address);
  return {PasswordVerdict::kRight, ""};
}

}  // namespace velto

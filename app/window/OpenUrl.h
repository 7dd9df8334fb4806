#pragma once
// Opening an address in the user's default browser.

#include <string>

namespace velto {

// The result when there is no address to open; nothing happens then.
inline constexpr int kOpenUrlNoAddress = 36;
// Results above this one mean the browser was asked to open the address.
inline constexpr int kOpenUrlStarted = 32;

// Hands the address to the desktop's default browser (xdg-open and its
// kin). kOpenUrlNoAddress for an empty address, a value above
// kOpenUrlStarted when the desktop took it, 0 when it did not. Failures
// are not shown to the user.
int OpenUrl(const std::string& address);

}  // namespace velto

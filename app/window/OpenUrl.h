#pragma once
// Opening an address in the user's default browser.

#include <string>

namespace velto {

enum class OpenUrlResult {
  kStarted,    // the desktop took the address
  kNoAddress,  // an empty address: nothing happens
  kRefused,    // not an address, or the desktop would not open it
};

// Hands the address to the desktop's default browser (xdg-open and its
// kin). Failures are not shown to the user.
OpenUrlResult OpenUrl(const std::string& address);

}  // namespace velto

#pragma once
// Who of the other machines may see a shared gallery while a guest password
// is set: a guest whose cookie names a live session opened under the
// current password. Local browsers are never asked.

#include <ctime>
#include <string>

#include "gallery/Site.h"

namespace velto {

// The one address a guest may ask for and post the password to.
inline constexpr const char* kSignInPath = "/signin.htm";
// The session cookie's name, as it appears in the lower-cased Cookie header.
inline constexpr const char* kGuestCookieName = "velto_guest";

// True when a guest password is set, so remote browsers must sign in.
bool GuestPasswordRequired(const CSite& site);
// True when no password is set or lowerCookie carries a valid session.
bool GuestSignedIn(const CSite& site, const std::string& lowerCookie, std::time_t now);

}  // namespace velto

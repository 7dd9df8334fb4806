/*
 * Lets a guest in when one of the cookies sent under the guest name holds a session valid for the
 * password hash now in the settings.
 */
#include "gallery/access/GuestAccess.h"

#include <string_view>

#include "gallery/NameValuePairs.h"
#include "gallery/access/GuestSessions.h"

namespace velto {

bool GuestPasswordRequired(const CSite& site) { return !site.Settings().GuestPasswordHash().empty(); }

bool GuestSignedIn(const CSite& site, const std::string& lowerCookie, std::time_t now) {
  const std::string hash = site.Settings().GuestPasswordHash();
  if (hash.empty()) return true;
  // A password without a session store admits nobody.
  if (site.guests == nullptr) return false;
  return AnyPairValue(lowerCookie, ';', kGuestCookieName, [&](std::string_view token) {
    return site.guests->IsValid(std::string(token), hash, now);
  });
}

}  // namespace velto

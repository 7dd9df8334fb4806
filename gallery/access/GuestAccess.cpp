#include "gallery/access/GuestAccess.h"

#include <string_view>

#include "gallery/access/GuestSessions.h"

namespace velto {

bool GuestPasswordRequired(const CSite& site) { return !site.Settings().GuestPasswordHash().empty(); }

bool GuestSignedIn(const CSite& site, const std::string& lowerCookie, std::time_t now) {
  const std::string hash = site.Settings().GuestPasswordHash();
  if (hash.empty()) return true;
  if (site.guests == nullptr) return false;
  // Each "name=value" pair on its own, so "xvelto_guest=" is not taken for it.
  const std::string wanted = std::string(kGuestCookieName) + "=";
  std::string_view rest = lowerCookie;
  while (!rest.empty()) {
    std::size_t end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (pair.starts_with(wanted) && site.guests->IsValid(std::string(pair.substr(wanted.size())), hash, now))
      return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace velto

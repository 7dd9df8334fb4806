#include "gallery/RequestOrigin.h"

#include <string_view>

#include "platform/AsciiCase.h"

namespace velto {

namespace {

// "name:91" -> "name"; "[::1]:91" -> "::1". An IPv6 literal keeps its colons.
std::string_view HostName(std::string_view authority) {
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(1, close - 1);
  }
  return authority.substr(0, authority.find(':'));
}

// The port text of an authority, "80" when none is written (http's default).
std::string_view PortOf(std::string_view authority) {
  std::size_t close = authority.find(']');
  std::size_t colon = authority.find(':', close == std::string_view::npos ? 0 : close);
  if (colon == std::string_view::npos || colon + 1 == authority.size()) return "80";
  return authority.substr(colon + 1);
}

bool IsOwnHostName(std::string_view name, const CSite& site) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);  // "localhost." is the same name
  if (name.empty()) return false;
  return name == "127.0.0.1" || EqualsNoCase(name, "localhost") || EqualsNoCase(name, site.hostAddress) ||
         (!site.computerName.empty() && EqualsNoCase(name, site.computerName));
}

bool SameAuthority(std::string_view a, std::string_view b) {
  return EqualsNoCase(HostName(a), HostName(b)) && PortOf(a) == PortOf(b);
}

// An Origin names the request's own site when it is "http://" and the same
// host and port as Host. "null" (a sandboxed or local-file page) never does.
bool OriginIsHost(std::string_view origin, std::string_view host) {
  constexpr std::string_view kScheme = "http://";
  if (origin.size() <= kScheme.size() || !EqualsNoCase(origin.substr(0, kScheme.size()), kScheme)) return false;
  std::string_view authority = origin.substr(kScheme.size());
  if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
  return !host.empty() && SameAuthority(authority, host);
}

}  // namespace

bool IsOwnSiteRequest(const CRequestOrigin& origin, const CSite& site) {
  if (origin.headOnly) return false;
  if (!origin.host.empty() && !IsOwnHostName(HostName(origin.host), site)) return false;
  if (!origin.origin.empty() && !OriginIsHost(origin.origin, origin.host)) return false;
  if (EqualsNoCase(origin.fetchSite, "cross-site") || EqualsNoCase(origin.fetchSite, "same-site")) return false;
  return true;
}

}  // namespace velto

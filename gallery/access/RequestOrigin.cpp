#include "gallery/access/RequestOrigin.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string_view>

#include "gallery/PathKind.h"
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

bool IsLoopbackLiteral(const std::string& name) {
  in_addr v4{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, name.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool IsOwnHostName(std::string_view name, const CSite& site) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);  // "localhost." is the same name
  if (name.empty()) return false;
  if (EqualsNoCase(name, "localhost") || EqualsNoCase(name, site.hostAddress)) return true;
  if (IsLoopbackLiteral(std::string(name))) return true;
  for (const std::string& own : site.ownAddresses)
    if (EqualsNoCase(name, own)) return true;
  if (site.computerName.empty()) return false;
  // The name as this network's multicast DNS answers for it, too.
  constexpr std::string_view kLocalDomain = ".local";
  std::string_view bare = name;
  if (bare.size() > kLocalDomain.size() && EqualsNoCase(bare.substr(bare.size() - kLocalDomain.size()), kLocalDomain))
    bare.remove_suffix(kLocalDomain.size());
  return EqualsNoCase(name, site.computerName) || EqualsNoCase(bare, site.computerName);
}

bool SameAuthority(std::string_view a, std::string_view b) {
  return EqualsNoCase(HostName(a), HostName(b)) && PortOf(a) == PortOf(b);
}

// An Origin names the request's own site when it is "http://" and the same
// host and port as Host. "null" (a sandboxed or local-file page) never does.
// A Referer is a whole address: its authority ends at the path, query or
// fragment.
bool AddressIsHost(std::string_view address, std::string_view host) {
  constexpr std::string_view kScheme = "http://";
  if (address.size() <= kScheme.size() || !EqualsNoCase(address.substr(0, kScheme.size()), kScheme)) return false;
  std::string_view authority = address.substr(kScheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // A user part ("http://127.0.0.1:91@evil.example/") would hide the real host.
  if (authority.find('@') != std::string_view::npos) return false;
  return !host.empty() && !authority.empty() && SameAuthority(authority, host);
}

bool NamesAnotherSite(const CRequestOrigin& origin) {
  if (!origin.origin.empty() && !AddressIsHost(origin.origin, origin.host)) return true;
  if (!origin.referer.empty() && !AddressIsHost(origin.referer, origin.host)) return true;
  return EqualsNoCase(origin.fetchSite, "cross-site") || EqualsNoCase(origin.fetchSite, "same-site");
}

// "none" is the user at the address bar or a bookmark.
bool ProvesOwnPage(const CRequestOrigin& origin) {
  // Past NamesAnotherSite, an Origin or Referer that is there names this site.
  if (!origin.origin.empty() || !origin.referer.empty()) return true;
  return EqualsNoCase(origin.fetchSite, "same-origin") || EqualsNoCase(origin.fetchSite, "none");
}

}  // namespace

bool NamesThisComputer(std::string_view host, const CSite& site) {
  return host.empty() || IsOwnHostName(HostName(host), site);
}

bool IsOwnSiteRequest(const CRequestOrigin& origin, const CSite& site) {
  if (origin.headOnly) return false;
  if (!IsOwnHostName(HostName(origin.host), site)) return false;
  if (NamesAnotherSite(origin)) return false;
  return ProvesOwnPage(origin);
}

bool MayChangeFiles(const CSite& site, bool remote, const CRequestOrigin& origin, PathKind kind) {
  return !remote && kind != PathKind::kThumbnail && kind != PathKind::kMusic && IsOwnSiteRequest(origin, site);
}

}  // namespace velto

#include "gallery/access/ShareLinks.h"

#include <sodium.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "gallery/access/GuestSessions.h"
#include "gallery/finding/TagPlace.h"

namespace velto {

namespace {

constexpr std::size_t kTokenDigits = 32;

// What a session of the link was opened under: a new link of the same id
// (a catalogue made afresh) opens none of the old one's sessions.
std::string LinkStamp(const ShareLinkRow& link) { return "share link " + std::to_string(link.id) + " " + link.token; }

std::string CookieValue(std::string_view cookie, std::string_view name) {
  while (!cookie.empty()) {
    std::size_t end = cookie.find(';');
    std::string_view pair = cookie.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    if (end == std::string_view::npos) break;
    cookie.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

std::string NewShareLinkToken() {
  if (sodium_init() < 0) return {};
  unsigned char bytes[kTokenDigits / 2];
  randombytes_buf(bytes, sizeof bytes);
  std::string text(kTokenDigits + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, sizeof bytes);
  text.pop_back();
  return text;
}

std::optional<ShareLinkRow> FindLinkByToken(const CSite& site, const std::string& token) {
  std::vector<ShareLinkRow> links;
  std::string error;
  site.catalog.ListShareLinks(links, error);
  // Always a whole token's length, so a short guess costs as long as a
  // good one; a guess of another length matches nothing.
  std::string asked = token.substr(0, kTokenDigits);
  asked.resize(kTokenDigits, '\0');
  std::optional<ShareLinkRow> found;
  for (const ShareLinkRow& link : links) {
    if (link.token.size() != kTokenDigits) continue;
    const bool same = sodium_memcmp(asked.data(), link.token.data(), kTokenDigits) == 0;
    if (same && token.size() == kTokenDigits) found = link;
  }
  return found;
}

std::optional<ShareLinkRow> LinkOfCookie(const CSite& site, const std::string& lowerCookie, std::time_t now) {
  if (site.linkSessions == nullptr) return std::nullopt;
  const std::string value = CookieValue(lowerCookie, kLinkCookieName);
  const std::size_t dash = value.find('-');
  if (dash == std::string::npos || dash == 0 || dash > 18) return std::nullopt;
  const std::string digits = value.substr(0, dash);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  ShareLinkRow link;
  std::string error;
  if (site.catalog.FindShareLink(std::stoll(digits), link, error) != kCatalogOk || !link.LiveAt(now))
    return std::nullopt;
  if (!site.linkSessions->IsValid(value.substr(dash + 1), LinkStamp(link), now)) return std::nullopt;
  return link;
}

std::string OpenLinkSession(const CSite& site, const ShareLinkRow& link, std::time_t now) {
  if (site.linkSessions == nullptr) return {};
  long lifetime = static_cast<long>(site.Settings().GuestSessionDays()) * 24 * 60 * 60;
  if (link.expiry != 0) lifetime = std::min<long>(lifetime, static_cast<long>(link.expiry - now));
  if (lifetime <= 0) return {};
  const std::string session = site.linkSessions->Open(LinkStamp(link), now, lifetime);
  if (session.empty()) return {};
  std::string error;
  site.catalog.MarkShareLinkUsed(link.id, now, error);
  // Lax, not Strict: the link is mostly opened from a message in another
  // app, and the redirect that follows must carry the cookie. A link's
  // holder can change nothing, so a post from elsewhere gains nothing.
  return std::string("Set-Cookie: ") + kLinkCookieName + "=" + std::to_string(link.id) + "-" + session +
         "; Max-Age=" + std::to_string(lifetime) + "; Path=/; HttpOnly; SameSite=Lax\r\n";
}

std::optional<std::string> LinkAlbumAddress(const CSite& site, const ShareLinkRow& link) {
  std::optional<std::string> address;
  site.albums.Visit([&](const std::vector<FolderRecord>& rows) {
    for (const FolderRecord& row : rows) {
      if (TagAlbumKey(row) != link.album) continue;
      address = std::string("/") + row.f_alias + (link.path.empty() ? "" : "/" + link.path);
      return;
    }
  });
  return address;
}

bool IsInsideAddress(const std::string& path, const std::string& scope) {
  if (scope.empty()) return false;
  std::string_view trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  return trimmed == scope || (trimmed.size() > scope.size() && trimmed.starts_with(scope) && trimmed[scope.size()] == '/');
}

}  // namespace velto

#pragma once
// Share links on the road of a request: the token of "/s/TOKEN", the
// session cookie a link opens, and the album address a link's holder may
// see below. A session belongs to its link: once the link is revoked or
// expired, no session it opened is valid any more.

#include <ctime>
#include <optional>
#include <string>

#include "catalogue/ShareLink.h"
#include "gallery/Site.h"

namespace velto {

// "/s/" followed by the token.
inline constexpr const char* kShareLinkPrefix = "/s/";
// The link session's cookie: "velto_link=ID-SESSION".
inline constexpr const char* kLinkCookieName = "velto_link";
// The sessions of every link of a home, kept (hashed) between runs.
inline constexpr const char* kLinkSessionsFile = "links.dat";

// A new token of 128 random bits as 32 hexadecimal digits; "" when no
// random number could be had.
std::string NewShareLinkToken();

// The link whose token is token among all of the catalogue's, live or not.
// Every row is compared in full, so how long it takes says nothing of
// which tokens exist.
std::optional<ShareLinkRow> FindLinkByToken(const CSite& site, const std::string& token);

// The live link of a valid session in the lower-cased Cookie header.
std::optional<ShareLinkRow> LinkOfCookie(const CSite& site, const std::string& lowerCookie, std::time_t now);

// Opens a session for the link; the Set-Cookie header line, or "" when no
// session could be had.
std::string OpenLinkSession(const CSite& site, const ShareLinkRow& link, std::time_t now);

// The album address the link opens ("/Trip" or "/Trip/day one"); nothing
// when its album is gone.
std::optional<std::string> LinkAlbumAddress(const CSite& site, const ShareLinkRow& link);

// Whether an album address lies at or below the link's address (letter
// case exact, as the path mapping reads aliases).
bool IsInsideAddress(const std::string& path, const std::string& scope);

}  // namespace velto

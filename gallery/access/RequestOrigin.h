#pragma once
// What a request says about where it comes from, for the actions that change
// files or tags: a page of another site can make the local browser send
// them, and a site whose name was rebound to 127.0.0.1 reaches the server
// with its own name in Host.

#include <string>
#include <string_view>

#include "gallery/PageRequest.h"
#include "gallery/Site.h"

namespace velto {

// True when a Host header names this computer, with or without a port and
// in any letter case: "localhost", a loopback address (127.0.0.0/8, ::1,
// "[::1]"), an address of one of its interfaces, or its host name, alone
// or with ".local". Also true for an empty host: a request without one
// (HTTP/1.0) names no other site. Any other name is a site whose address
// was rebound to this computer, which gets nothing of the albums.
bool NamesThisComputer(std::string_view host, const CSite& site);

// True when the request may change files or tags. It is no HEAD; Host names
// the loopback address, "localhost" or this computer (by name or address);
// nothing names another site (an Origin other than Host over http,
// Sec-Fetch-Site "cross-site" or "same-site"); and something proves that the
// gallery's own page or the address bar asked: an Origin of the same site,
// Sec-Fetch-Site "same-origin" or "none", or a Referer of the same site.
// An <img> of another page sends none of these to a plain-http name, and a
// "no-referrer" page not even a Referer, so their absence is a refusal.
bool IsOwnSiteRequest(const CRequestOrigin& origin, const CSite& site);

// Deleting and storing tags are for the local machine's own gallery pages,
// and for album files only: the thumbnail cache and the music folders are
// the program's, and every other kind's local path is an album's or empty.
bool MayChangeFiles(const CSite& site, bool remote, const CRequestOrigin& origin, PathKind kind);

}  // namespace velto

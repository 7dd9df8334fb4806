#pragma once
// What a request says about where it comes from, for the actions that change
// files or tags: a page of another site can make the local browser send
// them, and a site whose name was rebound to 127.0.0.1 reaches the server
// with its own name in Host.

#include <string>

#include "gallery/Site.h"

namespace velto {

struct CRequestOrigin {
  std::string host;       // the Host header as sent, empty when none
  std::string origin;     // the Origin header, empty when none
  std::string fetchSite;  // the Sec-Fetch-Site header, empty when none
  bool headOnly = false;  // a HEAD, which must change nothing
};

// True when the request may change files or tags: it is no HEAD, Host names the loopback
// address, "localhost" or this computer (by name or address), Origin (when
// sent) is that same host over http, and Sec-Fetch-Site (when sent) is not
// "cross-site" or "same-site". A request without Host cannot come from a
// browser and is judged by the other two.
bool IsOwnSiteRequest(const CRequestOrigin& origin, const CSite& site);

}  // namespace velto

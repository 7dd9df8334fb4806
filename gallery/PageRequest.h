#pragma once
// One request as the gallery's pages see it, built once by the dispatcher:
// who asks, whether they may change files, and what they ask for.

#include <span>
#include <string>

#include "gallery/PathKind.h"

namespace velto {

// The headers that tell where a request comes from, which the actions that
// change files or tags look at (access/RequestOrigin.h).
struct CRequestOrigin {
  std::string host;       // the Host header as sent, empty when none
  std::string origin;     // the Origin header, empty when none
  std::string fetchSite;  // the Sec-Fetch-Site header, empty when none
  std::string referer{};  // the Referer header, empty when none
  bool headOnly = false;  // a HEAD, which must change nothing
};

struct CPageRequest {
  bool remote = false;     // neither 127.0.0.1 nor this computer's own address
  bool mayChange = false;  // deleting a file and storing a tag allowed (MayChangeFiles)
  CRequestOrigin origin;
  std::string cookie;      // the Cookie header, lower-cased; empty when none
  std::string theme;       // the cookie "fwcssid=", empty when none
  std::string pageType;    // the cookie "pagetype=", empty when none
  PathKind kind = PathKind::kOther;
  std::string localPath;   // what the path names on disk; empty when nothing
  std::string path;        // decoded, without the query
  std::string query;       // raw, "/" when there is none
  std::span<const char> body{};  // a POST's body; the request owns it
  std::string clientAddress;     // the peer's numeric address
  bool signInNeeded = false;     // a remote guest without a session while a password is set
  bool view = false;       // below "/view/": path is then the album address after it
  std::string askedPath;   // decoded, as the request named it, "/view/" included
  std::string userAgent;   // the User-Agent header; empty when none
  // For the holder of a share link outside the gallery's other doors: the
  // album address its link opens, which the search keeps to; else empty.
  std::string linkScope;
  // A share link's guest who may add photos, in the folder the link opens.
  bool mayAddFiles = false;
};

}  // namespace velto

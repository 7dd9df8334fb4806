#pragma once
// One request as the gallery's pages see it, built once by the dispatcher:
// who asks, whether they may change files, and what they ask for.

#include <span>
#include <string>

#include "gallery/PathKind.h"
#include "gallery/access/RequestOrigin.h"

namespace velto {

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
};

}  // namespace velto

#pragma once
// What a share link's session opens on the site: its folder's tree in the
// view and as files, the view's own assets, the music, the search and the
// timeline (kept to the folder by their pages) and the way in at "/s/". Everything else is
// answered as it would be without the link.

#include <ctime>
#include <optional>
#include <string>

#include "catalogue/ShareLink.h"
#include "gallery/PageRequest.h"
#include "gallery/Site.h"

namespace velto {

struct CLinkGrant {
  ShareLinkRow link;
  std::string address;      // the album address it opens, "/Trip/day one"
  std::string localFolder;  // the folder that address names on disk
};

// The grant of a live link whose session the lower-cased cookie carries;
// nothing when the link, its album or its folder is gone.
std::optional<CLinkGrant> LinkGrantOf(const CSite& site, const std::string& lowerCookie, std::time_t now);

// "/s/..." as the request names it: the way in, open to every browser.
bool IsShareLinkDoor(const std::string& path);

// Whether the grant covers what the page request asks for.
bool GrantCovers(const CLinkGrant& grant, const CPageRequest& page);

}  // namespace velto

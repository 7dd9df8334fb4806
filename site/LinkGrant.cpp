#include "site/LinkGrant.h"

#include "gallery/DirectoryEntry.h"
#include "gallery/GalleryRouter.h"
#include "gallery/access/ShareLinks.h"
#include "platform/AsciiCase.h"
#include "site/PathMapping.h"

namespace velto {

std::optional<CLinkGrant> LinkGrantOf(const CSite& site, const std::string& lowerCookie, std::time_t now) {
  if (lowerCookie.find(kLinkCookieName) == std::string::npos) return std::nullopt;
  std::optional<ShareLinkRow> link = LinkOfCookie(site, lowerCookie, now);
  if (!link) return std::nullopt;
  std::optional<std::string> address = LinkAlbumAddress(site, *link);
  if (!address) return std::nullopt;
  std::string folder;
  if (MapRequestPath(site, *address, folder) != PathKind::kAlbumFolder) return std::nullopt;
  return CLinkGrant{*link, *address, folder};
}

bool IsShareLinkDoor(const std::string& path) { return path.starts_with(kShareLinkPrefix); }

bool GrantCovers(const CLinkGrant& grant, const CPageRequest& page) {
  // The music of the slide show, and the pictures every page shows.
  if (page.kind == PathKind::kMusic || EqualsNoCase(page.path, "/mp3.m3u")) return !page.view;
  if (page.kind == PathKind::kOther && !page.view)
    return page.path == "/favicon.ico" || page.path.starts_with("/images/");
  // The view's style, script and manifest, its root (which leads to the
  // folder), its search and its timeline (both kept to the folder).
  if (page.view && page.kind == PathKind::kOther)
    return page.path == "/" || page.path == "/search" || page.path == "/timeline";
  if (page.kind != PathKind::kAlbumFolder && page.kind != PathKind::kAlbumFile) return false;
  // Both the address and what it names on disk, so ".." leads nowhere.
  if (!IsInsideAddress(page.path, grant.address) || !IsInsideFolder(page.localPath, grant.localFolder)) return false;
  if (page.view) return true;
  // Of the classic addresses, the files themselves and a folder's ZIP; a
  // link without downloads keeps its videos, which play from the file.
  std::string action;
  CGalleryRouter::GetQueryParam(page.query, "action=", action);
  if (page.kind == PathKind::kAlbumFolder) return EqualsNoCase(action, "zip") && grant.link.mayDownload;
  if (page.query != "/") return false;
  const DirectoryEntry named{page.path.substr(page.path.rfind('/') + 1)};
  return grant.link.mayDownload || IsVideoEntry(named);
}

}  // namespace velto

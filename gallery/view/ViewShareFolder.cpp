// "Share this album" for the owner at this computer: one post makes a share
// link to the folder shown, open for a month, and the page gives its
// address to pass on.

#include <ctime>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/finding/TagPlace.h"
#include "gallery/view/ViewPages.h"
#include "platform/Settings.h"

namespace velto {

namespace {

constexpr std::time_t kLinkLifetime = 30 * 24 * 60 * 60;

// The port this request reached, as its Host names it; else the one the
// server last listened on.
std::string PortOf(const CPageRequest& request, const CSite& site) {
  const std::string& host = request.origin.host;
  const std::size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos && colon + 1 < host.size())
    return host.substr(colon + 1);
  return std::to_string(site.Settings().ServerPort());
}

}  // namespace

CPageAnswer CViewPages::ShareFolder(const CPageRequest& request) {
  std::string folder = request.path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  ShareLinkRow link;
  // The album's own folder has no place inside it: its path is empty.
  const TagPlace place = TagPlaceOf(m_site, folder + "/x", request.localPath + "/x");
  link.album = place.album;
  link.path = place.path.size() > 2 ? place.path.substr(0, place.path.size() - 2) : "";
  link.label = "Guest";
  link.token = NewShareLinkToken();
  link.created = std::time(nullptr);
  link.expiry = link.created + kLinkLifetime;
  std::string error;
  if (link.album.empty() || link.token.empty() || m_site.catalog.AddShareLink(link, error) != kCatalogOk)
    return CPageAnswer::Html(PageStart(request, "Share", "confirm", folder) +
                             FillPage<kViewShareFailedTemplate>(EscapeHtml(error)) + PageEnd());
  const std::string address = "http://" + m_site.hostAddress + ":" + PortOf(request, m_site) + kShareLinkPrefix + link.token;
  char until[32];
  std::tm local{};
  localtime_r(&link.expiry, &local);
  std::strftime(until, sizeof until, "%Y-%m-%d", &local);
  std::string page = PageStart(request, "Share " + folder.substr(folder.rfind('/') + 1), "confirm", folder);
  page += FillPage<kViewSharedTemplate>(until, EscapeHtml(address), EscapeHtml(address), std::to_string(link.id),
                                        EscapeHtml(ViewAddress(folder)));
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

// The owner's hearts in the phone gallery: the viewer's heart and its post,
// the albums' tile that leads to the favourites, and their grid across
// albums, each photo opening its viewer. Everyone sees the hearts; only a
// request that may change files sets them.

#include <algorithm>
#include <string_view>

#include "gallery/HtmlEscape.h"
#include "gallery/NameValuePairs.h"
#include "gallery/PageTemplates.h"
#include "gallery/QueryNumber.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/finding/TagPlace.h"
#include "gallery/view/ViewPages.h"
#include "gallery/view/ViewTiles.h"
#include "platform/AsciiCase.h"
#include "platform/FileInfo.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

// The hearts read for a page, latest first: more than anyone marks by hand,
// and still one quick read of the catalogue.
constexpr int kFavouritesListed = 5000;

// A place as stored names a file inside its album's folder, never a way out.
bool StaysInside(const std::string& path) { return ("/" + path + "/").find("/../") == std::string::npos; }

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

std::vector<FavouritePhoto> VisibleFavourites(const CSite& site, const std::string& scope) {
  std::vector<FavouritePhoto> shown;
  std::vector<TagPlace> places;
  std::string error;
  if (site.catalog.ListFavourites(kFavouritesListed, places, error) != kCatalogOk) return shown;
  const std::vector<IndexedAlbum> albums = IndexedAlbums(site);
  for (const TagPlace& place : places) {
    if (!StaysInside(place.path) || !IsPhotoEntry(DirectoryEntry{FileName(place.path)})) continue;
    auto album = std::find_if(albums.begin(), albums.end(),
                              [&](const IndexedAlbum& a) { return EqualsNoCase(a.key, place.album); });
    if (album == albums.end()) continue;
    std::string path = "/" + album->alias + "/" + place.path;
    // A link's holder sees its folder's tree and nothing beside it.
    if (!scope.empty() && !IsInsideAddress(path, scope)) continue;
    shown.push_back({std::move(path), album->folder + place.path});
  }
  return shown;
}

std::string FavouritesTile(const std::vector<FavouritePhoto>& favourites) {
  if (favourites.empty()) return "";
  // The latest heart still on disk is the tile's face.
  auto face = std::find_if(favourites.begin(), favourites.end(),
                           [](const FavouritePhoto& f) { return GetFileInfo(f.local).exists; });
  const std::string count = std::to_string(favourites.size()) + (favourites.size() == 1 ? " photo" : " photos");
  return FillPage<kViewFavouritesTileTemplate>(
      face == favourites.end() ? LoadPageTemplate(kViewNoCoverTemplate) : TilePicture(face->path, "Favourites"), count);
}

std::string CViewPages::HeartOf(const CPageRequest& request) const {
  bool favourite = false;
  std::string ignored;
  m_site.catalog.IsFavourite(TagPlaceOf(m_site, request.path, request.localPath), favourite, ignored);
  // The form posts the heart's other state, so a post said twice stays true.
  return FillPage<kViewHeartTemplate>(EscapeHtml(ViewAddress(request.path)), favourite ? "0" : "1",
                                      favourite ? "true" : "false", favourite ? "&#9829;" : "&#9825;");
}

std::string CViewPages::FavouriteState(const CPageRequest& request) const {
  bool favourite = false;
  std::string ignored;
  m_site.catalog.IsFavourite(TagPlaceOf(m_site, request.path, request.localPath), favourite, ignored);
  return favourite ? "1" : "0";
}

CPageAnswer CViewPages::SaveFavourite(const CPageRequest& request, bool script) {
  const TagPlace place = TagPlaceOf(m_site, request.path, request.localPath);
  if (!IsPhotoEntry(DirectoryEntry{FileName(request.path)}) || !place.Known() || !GetFileInfo(request.localPath).exists)
    return script ? CPageAnswer::Text(404, "No such photo") : PhotoPage(request, "There is no such photo.");
  const std::string_view body(request.body.data(), request.body.size());
  const bool favourite = DecodeFormValue(PairValue(body, '&', "favourite").value_or("1"), true) != "0";
  std::string error;
  const bool stored = m_site.catalog.SetFavourite(place, favourite, error) == kCatalogOk;
  if (script) return stored ? CPageAnswer::Text(200, favourite ? "1" : "0") : CPageAnswer::Text(500, error);
  if (!stored) return PhotoPage(request, "The favourite could not be saved.");
  return PhotoPage(request, favourite ? "Added to the favourites." : "Taken out of the favourites.");
}

CPageAnswer CViewPages::FavouritesPage(const CPageRequest& request) {
  const std::size_t from = static_cast<std::size_t>(std::max(0, QueryNumber(request.query, "from=")));
  std::string part;
  CGalleryRouter::GetQueryParam(request.query, "part=", part);
  const std::vector<FavouritePhoto> favourites = VisibleFavourites(m_site, request.linkScope);
  const std::size_t end = std::min(favourites.size(), from + kViewChunk);
  std::string tiles;
  for (std::size_t i = from; i < end; ++i) {
    const FavouritePhoto& photo = favourites[i];
    // A photo gone since its heart was set shows no tile.
    if (!GetFileInfo(photo.local).exists) continue;
    tiles += PhotoTile(photo.path, FileName(photo.path), TagOf(photo.local, photo.path), "", PhotoAspect(photo.local));
  }
  const std::string address = ViewAddress("/favourites");
  if (end < favourites.size()) {
    tiles += FillPage<kViewMoreTemplate>(EscapeHtml(address), std::to_string(end), "",
                                         std::to_string(favourites.size() - end));
  }
  if (part == "1") return CPageAnswer::Html(tiles);

  std::string page =
      PageStart(request, "Favourites", "folder favourites", request.linkScope.empty() ? "/" : request.linkScope);
  page += FillPage<kViewFavouritesMainTemplate>(
      LoadPageTemplate(kViewSizeControlTemplate) + LoadPageTemplate(kViewNamesControlTemplate),
      std::to_string(favourites.size()), tiles,
      favourites.empty() ? FillPage<kViewEmptyLineTemplate>("No favourites yet.") : "");
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto

#pragma once
// The gallery for phones and sharp screens below "/view/": the albums as a
// grid of covers, a folder as a grid of tiles loaded in chunks, and a photo
// viewer that is sent the photo sized to the screen. The same albums and
// rules as the classic pages; the router hands it every "/view/" request.

#include <optional>
#include <string>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/FolderListings.h"
#include "gallery/GalleryRouter.h"

namespace velto {

// Tiles sent at once; the page's script asks for the next chunk as the
// grid's end scrolls into view, and without script it is a link.
inline constexpr int kViewChunk = 60;

// The view's order beside the classic listing's eight: by date taken,
// oldest first (negative) or newest first.
inline constexpr int kSortTakenUp = -5;
inline constexpr int kSortTakenDown = 5;

// The names a viewer opened from the timeline holds on either side of its
// photo, and asks for at a time as it steps near their end.
inline constexpr std::size_t kTimelineNames = 250;

// The viewer's sequence around a photo in the timeline's order: album
// addresses, which of them are videos, their months, and the cursors past
// either end (empty at the timeline's own ends).
struct TimelineAround {
  std::vector<std::string> addresses;
  std::vector<std::size_t> videos;
  std::vector<std::string> months;
  std::size_t index = 0;
  std::string newer;
  std::string older;
};

// A classic theme's bar colour on a light and on a dark page.
struct ViewThemeColour {
  const char* sheet;
  const char* light;
  const char* dark;
};
const ViewThemeColour& ViewThemeColours(const std::string& theme);

// A photo with a heart that the request may see: its album address and
// its full path.
struct FavouritePhoto {
  std::string path;
  std::string local;
};
// The hearts of photos in albums of the list, latest first; only those
// inside scope (a share link's folder) where it is not empty.
std::vector<FavouritePhoto> VisibleFavourites(const CSite& site, const std::string& scope);
// The albums' tile that leads to them; empty when there are none.
std::string FavouritesTile(const std::vector<FavouritePhoto>& favourites);

// The web app manifest of the view in the colours of the theme cookie.
CPageAnswer ViewManifest(const std::string& theme);

// The view's pages are given the site they answer from; the page routines
// they share with the classic pages are CGalleryRouter's static ones.
class CViewPages {
 public:
  explicit CViewPages(const CSite& site) : m_site(site) {}

  std::optional<CPageAnswer> Get(const CPageRequest& request);
  // All but the page's style sheet, script and manifest (filled from
  // memory) read folders, files or the catalogue.
  static bool MayBlock(const CPageRequest& request);
  CPageAnswer Post(const CPageRequest& request);

 private:
  // A row of the GET routes: whether it takes the request, and its answer
  // (nothing: the static file answers).
  struct Route {
    bool (*asks)(const CPageRequest& request);
    std::optional<CPageAnswer> (*answer)(CViewPages& pages, const CPageRequest& request);
  };
  // A row of the posts: the action's name and its answer, a short text
  // when the page's script asked (script).
  struct Action {
    const char* name;
    CPageAnswer (*answer)(CViewPages& pages, const CPageRequest& request, bool script);
  };
  static const Route kRoutes[];
  static const Action kActions[];

  // The albums' address: the albums, or the style sheet, script or
  // manifest its "asset=" names.
  CPageAnswer AlbumsOrAsset(const CPageRequest& request);
  // A photo's or a video's own address: its page, a size, its tag or its
  // details; nothing for any other file.
  std::optional<CPageAnswer> MediaFile(const CPageRequest& request);
  CPageAnswer AlbumsPage(const CPageRequest& request);
  CPageAnswer FolderPage(const CPageRequest& request);
  CPageAnswer PhotoPage(const CPageRequest& request, const std::string& notice);
  // The names of the photo's folder in its viewer's order from ?from=, as
  // JSON, for the viewer's script to step on past the names its page held.
  CPageAnswer SequenceNames(const CPageRequest& request);
  // A video played from its original, or where this browser cannot, a line
  // with its download.
  CPageAnswer VideoPage(const CPageRequest& request);
  // The photo scaled into a box of its class; nothing when it fits as it
  // is, so that the original answers.
  std::optional<CPageAnswer> SizedPhoto(const CPageRequest& request, const std::string& query);
  // Every album's photos and videos newest first, headed by month, with
  // the years at its side: from the newest, a year ("year="), a photo
  // ("start=") or a chunk either side of a cursor ("older=", "newer=").
  CPageAnswer TimelinePage(const CPageRequest& request);
  // The viewer's names either side of a cursor, as JSON.
  CPageAnswer TimelineNames(const CPageRequest& request);
  // Photos of every album whose name or tag holds the words of "q=".
  CPageAnswer SearchPage(const CPageRequest& request);
  // The favourites of every album the request may see, as a grid.
  CPageAnswer FavouritesPage(const CPageRequest& request);
  CPageAnswer SaveTag(const CPageRequest& request, bool script);
  // Sets or clears the photo's heart ("favourite=1" or "0").
  CPageAnswer SaveFavourite(const CPageRequest& request, bool script);
  // Makes the photo the cover of its album, or with "for=folder" of the
  // folder it is in.
  CPageAnswer ChooseCover(const CPageRequest& request, bool script);
  CPageAnswer Delete(const CPageRequest& request, bool script);
  // A share link to the folder, made for the owner at this computer.
  CPageAnswer ShareFolder(const CPageRequest& request);

  std::string TagOf(const std::string& localPath, const std::string& path) const;
  // The viewer's heart for the photo, its form; and "1" or "0".
  std::string HeartOf(const CPageRequest& request) const;
  std::string FavouriteState(const CPageRequest& request) const;
  // The owner's form that makes the photo a cover.
  std::string CoverForm(const CPageRequest& request) const;
  // The photo's details panel's list; its position only for this computer
  // unless the settings let other machines see it.
  std::string DetailsOf(const CPageRequest& request) const;
  // The page's start: head, theme and the bar with the trail; and its end.
  std::string PageStart(const CPageRequest& request, const std::string& title, const char* kind,
                        const std::string& trailPath) const;
  static std::string PageEnd();

  const CSite& m_site;
};

// "/view" followed by the URL-encoded album address.
std::string ViewAddress(const std::string& albumPath);
// The folder's entries as the classic listing has them for that sort code,
// or by date taken for the view's own codes.
std::vector<DirectoryEntry> ViewEntries(const CSite& site, const std::string& localPath, int sortCode);
// The same from the site's kept listings where it has them.
Listing ViewListing(const CSite& site, const std::string& localPath, int sortCode);
// "?sort=N" for a viewer's address, empty for the default order.
std::string ViewSortQuery(int sortCode);
// A viewer's previous and next links around "N / count"; the addresses
// come unescaped.
std::string ViewSteps(const char* label, const std::string& previous, const std::string& place,
                      const std::string& next);
// The sequence of the photo the request names, each way at most each
// files; nothing when the timeline does not show it.
std::optional<TimelineAround> TimelineAroundPhoto(const CSite& site, const CPageRequest& request, std::size_t each);
// "names", "videos", "months", "newer" and "older" as JSON fields.
std::string TimelineNamesJson(const TimelineAround& around);
// The words searched for, on the search page; empty on any other.
std::string ViewSearchText(const CPageRequest& request);

}  // namespace velto

// The covers the owner chooses in the viewer: for the album, or for the
// folder the photo is in; the tiles of both then show it.

#include <string_view>

#include "gallery/HtmlEscape.h"
#include "gallery/NameValuePairs.h"
#include "gallery/PageTemplates.h"
#include "gallery/finding/TagPlace.h"
#include "gallery/view/ChosenCover.h"
#include "gallery/view/ViewPages.h"
#include "platform/FileInfo.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

// "a/b/c.jpg" lies in "a/b"; a photo of the album's own folder in "".
std::string FolderInside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ChosenCover(const CSite& site, const MediaFolder& place, const std::string& path,
                                       const std::string& localPath) {
  std::string photo;
  std::string ignored;
  if (site.catalog.GetCover(place.album, place.folder, photo, ignored) != kCatalogOk) return std::nullopt;
  // Kept for the folder, so inside it; a folder moved or renamed since
  // keeps a choice that now names nothing.
  const std::string prefix = place.folder.empty() ? "" : place.folder + "/";
  if (photo.size() <= prefix.size() || !photo.starts_with(prefix)) return std::nullopt;
  const std::string inside = photo.substr(prefix.size());
  if (("/" + inside + "/").find("/../") != std::string::npos) return std::nullopt;
  const FileInfo file = GetFileInfo(localPath + "/" + inside);
  if (!file.exists || file.IsDirectory()) return std::nullopt;
  return path + "/" + inside;
}

std::string CViewPages::CoverForm(const CPageRequest& request) const {
  const TagPlace place = TagPlaceOf(m_site, request.path, request.localPath);
  const std::string folder = FolderInside(place.path);
  // The folder's own button only where it is not the album's.
  const std::string folderButton =
      folder.empty() ? "" : FillPage<kViewCoverFolderTemplate>(EscapeHtml(folder.substr(folder.rfind('/') + 1)));
  return FillPage<kViewCoverFormTemplate>(EscapeHtml(ViewAddress(request.path)), folderButton);
}

CPageAnswer CViewPages::ChooseCover(const CPageRequest& request, bool script) {
  const TagPlace place = TagPlaceOf(m_site, request.path, request.localPath);
  const FileInfo file = GetFileInfo(request.localPath);
  if (!IsPhotoEntry(DirectoryEntry{request.path.substr(request.path.rfind('/') + 1)}) || !place.Known() ||
      !file.exists || file.IsDirectory())
    return script ? CPageAnswer::Text(404, "No such photo") : PhotoPage(request, "There is no such photo.");
  const std::string_view body(request.body.data(), request.body.size());
  const bool ofFolder = DecodeFormValue(PairValue(body, '&', "for").value_or(""), true) == "folder";
  const std::string folder = ofFolder ? FolderInside(place.path) : "";
  std::string error;
  const bool stored = m_site.catalog.SetCover(place.album, folder, place.path, error) == kCatalogOk;
  const char* chosen = folder.empty() ? "album" : "folder";
  if (script) return stored ? CPageAnswer::Text(200, chosen) : CPageAnswer::Text(500, error);
  if (!stored) return PhotoPage(request, "The cover could not be saved.");
  return PhotoPage(request, folder.empty() ? "This photo is now the album's cover."
                                           : "This photo is now the cover of \"" + folder + "\".");
}

}  // namespace velto

#pragma once
// The gallery's page handlers beyond the main page and the album index.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/GalleryRouter.h"

namespace velto {

struct DirectoryEntry;
struct ThumbnailJob;

// The classic pages are given the site they answer from; the page routines
// are CGalleryRouter's static ones.
class CGalleryPages {
 public:
  explicit CGalleryPages(const CSite& site) : m_site(site) {}

  CPageAnswer MainPage();
  CPageAnswer AlbumIndexPage(bool remote, const std::string& cookieTheme, const std::string& query,
                             const std::string& extraHeaders);
  CPageAnswer EmptyPage();
  CPageAnswer MusicPage();
  CPageAnswer PlaylistResponse();

  // Folder pages.
  CPageAnswer FolderFramePage(bool remote, const std::string& cookieTheme, const std::string& path,
                              const std::string& query);
  CPageAnswer FolderListPage(const std::string& cookieTheme, const std::string& localPath, const std::string& path,
                             const std::string& query, const std::string& pageType);
  // Appends one cell of the listing grid; thumbnail is the job made for a
  // photo's picture, or null when none was asked for. A file's icon is the
  // web root's for its extension, where there is one.
  static void FolderCell(const char* folderIcon, std::string& page, const std::string& path, int& photoCounter,
                         int& cellCounter, const std::string& webRoot, const DirectoryEntry& entry,
                         const ThumbnailJob* thumbnail);
  static void FolderBreadcrumbs(const std::string& path, const std::string& switchImage, std::string& trail,
                                std::string& sizeSwitch, std::string& upTarget);

  // Viewers; status is a deletion's outcome, 0 when none was asked for.
  CPageAnswer PhotoViewPage(int status, const std::string& path);
  CPageAnswer FileViewPage(int status, const std::string& path, const std::string& query);
  CPageAnswer LostFilePage(const std::string& query);
  CPageAnswer LoaderPage(const std::string& cookieTheme, const std::string& path, const std::string& query,
                         const std::string& pageType);

  // Tags.
  CPageAnswer TagFramePage(int status, const std::string& localPath, const std::string& path,
                           const std::string& query);
  CPageAnswer SaveTagPost(const std::string& localPath, const std::string& path, const std::string& query,
                          std::span<const char> body);

  // The guest password: the form, with a message over it (empty at first),
  // and the post that checks the password and opens the guest's session.
  CPageAnswer SignInPage(const CPageRequest& request, const std::string& message);
  CPageAnswer SignInPost(const CPageRequest& request);
  // "/s/TOKEN", got or posted (with its password): a share link's way in.
  CPageAnswer ShareLinkPage(const CPageRequest& request);

  // File actions.
  CPageAnswer DownloadPage(const std::string& path);
  // "?action=zip" of an album folder (FolderZipAnswer): without the home's
  // own files, and without positions for a guest who may not see them.
  CPageAnswer FolderZipPage(const CPageRequest& request);

 private:
  const CSite& m_site;
};

}  // namespace velto

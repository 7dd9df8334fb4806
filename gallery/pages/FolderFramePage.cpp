// The page of one album folder: the page head with its navigation bar, the
// listing frame on the left and the photo area with its toolbar.

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/pages/GalleryPages.h"

namespace velto {

namespace {

constexpr std::size_t kFrameMargin = 1024;
constexpr int kViewerForm = 1;

}  // namespace

CPageAnswer CGalleryPages::FolderFramePage(bool remote, const std::string& cookieTheme, const std::string& path,
                                           const std::string& query) {
  std::string page;
  CGalleryRouter::BuildPageHead(remote, kViewerForm, cookieTheme, path, query, page);

  // The query is passed on as it came; escaped, the attribute gives the
  // browser back exactly those bytes.
  std::string listing = EscapeHtml(EncodeUrlPath(path)) + "?action=load";
  if (query != "/") listing += "&amp;" + EscapeHtml(query);
  page += FormatPage<kListingFrameTemplate>(kFrameMargin + listing.size(), listing.c_str());
  page += LoadPageTemplate(kPhotoAreaTemplate);
  page += LoadPageTemplate(kFolderFooterTemplate);
  return CPageAnswer::Html(page);
}

}  // namespace velto

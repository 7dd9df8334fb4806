/*
 * Builds the page that lists the albums: the head, a two-column grid of links made while the album
 * list is visited, a spacer row and the footer. A css= parameter in the query also becomes a theme
 * cookie, sent ahead of the caller's extra headers. A theme name that fails its check only loses
 * the cookie; the page is answered all the same.
 */
#include <algorithm>
#include <string_view>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/pages/GalleryPages.h"

namespace velto {

namespace {

constexpr std::size_t kMinimumRows = 7;
constexpr std::size_t kRowMargin = 2048;
constexpr std::size_t kCookieLineLimit = 495;
constexpr long kThemeCookieSeconds = 604800;
constexpr const char* kSpacerRow = "            <TR><TD height=50  width=\"100%\"></TD></TR>\r\n";
constexpr const char* kClosingFiller = "              \r\n";

// The first half opens the anchor and the second closes it, so a row takes both from the same
// cell. An empty cell leaves both blank.
struct AlbumCell {
  std::string link;
  std::string iconAndName;
};

AlbumCell MakeCell(const FolderRecord& album) {
  std::string alias = album.f_alias;
  std::string href = EscapeHtml(EncodeUrlPath("/" + alias));
  return {"<A class=head1 title= \"" + EscapeHtml(album.f_descript) + "\" href=\"" + href + "\">",
          "<img alt=\"\" class=img src=\"/icons/album.gif\">" + EscapeHtml(alias) + "</A>"};
}

std::string FormatRow(const std::string& format, const AlbumCell& left, const AlbumCell& right) {
  return FormatLoadedPage<kAlbumRowTemplate>(format, kRowMargin, left.link.c_str(), left.iconAndName.c_str(),
                                             right.link.c_str(), right.iconAndName.c_str());
}

// One or two albums a row, filling the left column first, never fewer than
// seven rows.
std::string AlbumRows(const std::vector<FolderRecord>& albums) {
  const std::string rowFormat = LoadPageTemplate(kAlbumRowTemplate);
  const AlbumCell empty;
  std::string rows;
  std::size_t count = albums.size();
  // Up to seven albums get a row each with a blank right cell, and spacers fill the rest: 3 albums
  // give 3 rows and 4 spacers.
  if (count <= kMinimumRows) {
    for (const FolderRecord& album : albums) rows += FormatRow(rowFormat, MakeCell(album), empty);
    for (std::size_t r = count; r < kMinimumRows; ++r) rows += kSpacerRow;
    return rows;
  }
  // 8 to 14 albums stay at seven rows; beyond that half the count is rounded up. 15 albums give 8
  // rows: albums 0 to 7 on the left, 8 to 14 on the right, and the last right cell stays blank.
  std::size_t rowCount = count <= 2 * kMinimumRows ? kMinimumRows : (count + 1) / 2;
  for (std::size_t r = 0; r < rowCount; ++r) {
    AlbumCell right = r + rowCount < count ? MakeCell(albums[r + rowCount]) : empty;
    rows += FormatRow(rowFormat, MakeCell(albums[r]), right);
  }
  return rows;
}

// The theme name goes into a header line: only a plain word may, and only
// when the whole line stays within its limit. Anything else (line breaks,
// ";", "%", spaces) would let the query write headers of its own.
bool IsSafeThemeName(std::string_view theme) {
  return std::all_of(theme.begin(), theme.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string ThemeCookieLine(const std::string& theme) {
  if (!IsSafeThemeName(theme)) return {};
  std::string line =
      "Set-Cookie: fwcssid=" + theme + ";expires=" + CGalleryRouter::CookieExpiry(kThemeCookieSeconds) + ";PATH=/\r\n";
  // A line that is too long is dropped, not cut: a cut one would lose its line break and run into
  // the header after it.
  return line.size() <= kCookieLineLimit ? line : std::string();
}

}  // namespace

CPageAnswer CGalleryPages::AlbumIndexPage(bool remote, const std::string& cookieTheme, const std::string& query,
                                           const std::string& extraHeaders) {
  std::string theme;
  CGalleryRouter::GetQueryParam(query, "css=", theme);

  std::string page;
  CGalleryRouter::BuildPageHead(remote, 0, cookieTheme, "/folder.htm", query, page);
  m_site.albums.Visit([&page](const std::vector<FolderRecord>& albums) { page += AlbumRows(albums); });
  page += kSpacerRow;
  page += kClosingFiller;
  page += LoadPageTemplate(kAlbumIndexFooterTemplate);

  std::string headers = theme.empty() ? extraHeaders : ThemeCookieLine(theme) + extraHeaders;
  return CPageAnswer::Html(page, headers);
}

}  // namespace velto

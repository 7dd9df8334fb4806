#pragma once
// Every page template by name, with the values its placeholders take, in
// order: 's' for a "%s" (a text), 'd' for a "%d" (an int); null for a
// template sent as it stands, which FormatPage refuses (its "%" are plain).
// FormatPage checks at compile time that a call fills in exactly those
// values; a test checks each template's placeholders against the same
// letters.
//
//   std::string page = FormatPage<kDownloadTemplate>(margin, target.c_str(), text.c_str());

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "gallery/Templates.h"

namespace velto {

struct PageTemplate {
  int number;
  const char* values;  // null: sent raw, never formatted
};

inline constexpr PageTemplate kPhotoAreaTemplate{130, nullptr};        // the folder page's photo area and toolbar
inline constexpr PageTemplate kPhotoViewerTemplate{131, "ss"};    // photo address, tag frame address
inline constexpr PageTemplate kFolderFooterTemplate{132, nullptr};     // the folder page's end
inline constexpr PageTemplate kViewerHeadTemplate{134, "d"};      // forbid flag
inline constexpr PageTemplate kEmptyTemplate{135, nullptr};            // the blank photo area
inline constexpr PageTemplate kLostFileTemplate{136, "ds"};       // deleted flag, message
inline constexpr PageTemplate kErrorTemplate{137, "s"};           // the error title
inline constexpr PageTemplate kAlbumRowTemplate{138, "ssss"};     // link and name of the left, then the right album
inline constexpr PageTemplate kListingFrameTemplate{139, "s"};    // listing address
inline constexpr PageTemplate kMainTemplate{140, "s"};            // the album frame's address
inline constexpr PageTemplate kPageStartTemplate{141, "ss"};      // title, style sheet
inline constexpr PageTemplate kAlbumIndexFooterTemplate{142, nullptr};
inline constexpr PageTemplate kMusicTemplate{143, "dss"};         // playlist number, shuffle, repeat
inline constexpr PageTemplate kFileViewerTemplate{144, "sss"};    // cell script line, file address, inner frame
inline constexpr PageTemplate kIndexHeadTemplate{145, "ds"};      // forbid flag, theme links
inline constexpr PageTemplate kLoaderTemplate{146, "ssssss"};     // sheet, listing script, trail, label, switch, link
inline constexpr PageTemplate kTagFrameTemplate{147, "sdsss"};    // photo, err, message, tag, status text
inline constexpr PageTemplate kDownloadTemplate{148, "ss"};       // file address, link text
inline constexpr PageTemplate kThemeLinksTemplate{158, "sssss"};  // the page address, once for each theme
inline constexpr PageTemplate kForbiddenPageTemplate{170, nullptr};
inline constexpr PageTemplate kSignInTemplate{171, "ss"};         // the message over the form, the address after it
inline constexpr PageTemplate kPagerTemplate{175, "sss"};         // previous, counter, next
inline constexpr PageTemplate kFolderListTemplate{190, "sssssssssssss"};
inline constexpr PageTemplate kViewStyleTemplate{200, nullptr};    // the phone gallery's style sheet
inline constexpr PageTemplate kViewScriptTemplate{201, nullptr};   // the phone gallery's page script
// The phone gallery's pages: the head up to the body's attributes (bar
// colours light and dark, title, accents light and dark, body class, local
// flag); the bar (trail, search words); the warming line; the delete
// confirmation (name, address, address) and its outcome (text, folder).
inline constexpr PageTemplate kViewHeadTemplate{202, "sssssss"};
inline constexpr PageTemplate kViewBarTemplate{203, "ss"};
inline constexpr PageTemplate kViewWarmingTemplate{204, "s"};
inline constexpr PageTemplate kViewConfirmDeleteTemplate{205, "sss"};
inline constexpr PageTemplate kViewDeletedTemplate{206, "ss"};
// The photo viewer's stage (alt text, address, alt text, address, fit box,
// back address and its label, place in the sequence, heart, original,
// previous, next, name) and, for
// this computer, its tag and delete forms (address, tag, address).
inline constexpr PageTemplate kViewPhotoStageTemplate{207, "sssssssssssss"};
inline constexpr PageTemplate kViewPhotoFormsTemplate{208, "sss"};
// The video player's stage (poster, source, its type, download); the steps
// to the previous and next (label, previous, place in the sequence, next); the
// player's tools (name, tag line, original, folder address, sort query);
// a photo's or video's tag line (tag).
inline constexpr PageTemplate kViewVideoStageTemplate{209, "ssss"};
inline constexpr PageTemplate kViewStepsTemplate{210, "ssss"};
inline constexpr PageTemplate kViewVideoToolsTemplate{211, "sssss"};
inline constexpr PageTemplate kViewTagLineTemplate{212, "s"};
// The search page: its main part (heading, what follows), a line instead
// of results (text) and the results (count, tiles).
inline constexpr PageTemplate kViewSearchMainTemplate{213, "ss"};
inline constexpr PageTemplate kViewEmptyLineTemplate{214, "s"};
inline constexpr PageTemplate kViewResultsTemplate{215, "ss"};
// A folder's share link: why none was made (error), or the one made (until,
// address, address, its number, folder address).
inline constexpr PageTemplate kViewShareFailedTemplate{216, "s"};
inline constexpr PageTemplate kViewSharedTemplate{217, "sssss"};
// A photo's details: one fact (label, key, value), the map link of its
// position (address, position) and the list of them (facts). No line ends:
// the list goes inside the viewer's lines and the script's answer.
inline constexpr PageTemplate kViewFactTemplate{218, "sss"};
inline constexpr PageTemplate kViewMapLinkTemplate{219, "ss"};
inline constexpr PageTemplate kViewFactsTemplate{220, "s"};
// The grids' tiles: a tile's picture (alt text, sizes, first size, alt
// text, first size, sizes); a folder's tile (aspect, address, picture or
// no cover, name, description, counts), its description and two counts
// joined (count, count); a photo's tile (aspect, address, picture, label)
// and a video's (aspect, address, picture, length, label) with its length
// unknown or known (length, length); a label (name, tag) and its tag.
inline constexpr PageTemplate kViewTilePictureTemplate{221, "ssssss"};
inline constexpr PageTemplate kViewFolderTileTemplate{222, "ssssss"};
inline constexpr PageTemplate kViewNoCoverTemplate{223, nullptr};
inline constexpr PageTemplate kViewFolderDescriptionTemplate{224, "s"};
inline constexpr PageTemplate kViewCountsTemplate{225, "ss"};
inline constexpr PageTemplate kViewPhotoTileTemplate{226, "ssss"};
inline constexpr PageTemplate kViewVideoTileTemplate{227, "sssss"};
inline constexpr PageTemplate kViewNoLengthTemplate{228, nullptr};
inline constexpr PageTemplate kViewLengthTemplate{229, "ss"};
inline constexpr PageTemplate kViewLabelTemplate{230, "ss"};
inline constexpr PageTemplate kViewLabelTagTemplate{231, "s"};
// The grids' pages: the tile size and names buttons; the sort choices
// (choices), one (address, label) and the chosen one rising or falling
// (address, label); the downloads (address, with sub-folders) and the one
// with sub-folders (address); a day's heading (day); a plain file's tile
// (address, name); the link to more (folder address, from, sort, left); a
// folder's main part (name, controls, forms, count, tiles, empty line), its
// share and add forms (folder address); the albums' main part (controls,
// the strip of this day, tiles, empty line). Names stay off the photos until the names button
// asks for them; the script keeps the choice.
inline constexpr PageTemplate kViewSizeControlTemplate{232, nullptr};
inline constexpr PageTemplate kViewNamesControlTemplate{233, nullptr};
inline constexpr PageTemplate kViewSortsTemplate{234, "s"};
inline constexpr PageTemplate kViewSortTemplate{235, "ss"};
inline constexpr PageTemplate kViewSortRisingTemplate{236, "ss"};
inline constexpr PageTemplate kViewSortFallingTemplate{237, "ss"};
inline constexpr PageTemplate kViewDownloadsTemplate{238, "ss"};
inline constexpr PageTemplate kViewDownloadAllTemplate{239, "s"};
inline constexpr PageTemplate kViewDayTemplate{240, "s"};
inline constexpr PageTemplate kViewFileTileTemplate{241, "ss"};
inline constexpr PageTemplate kViewMoreTemplate{242, "ssss"};
inline constexpr PageTemplate kViewFolderMainTemplate{243, "ssssss"};
inline constexpr PageTemplate kViewShareFormTemplate{244, "s"};
inline constexpr PageTemplate kViewAddFormTemplate{245, "s"};
inline constexpr PageTemplate kViewAlbumsMainTemplate{246, "ssss"};
// What every phone view page shares besides its head: the body's music
// attribute (shuffle and repeat), the trail's first step, one folder's step
// (address, name) and what parts them, and the page's end.
inline constexpr PageTemplate kViewMusicTemplate{247, "s"};
inline constexpr PageTemplate kViewTrailAlbumsTemplate{248, nullptr};
inline constexpr PageTemplate kViewTrailStepTemplate{249, "ss"};
inline constexpr PageTemplate kViewTrailGapTemplate{250, nullptr};
inline constexpr PageTemplate kViewPageEndTemplate{251, nullptr};
// The photo viewer's tools below the photo (notice, tag line, details,
// forms, the script's names as JSON) and its notice (text).
inline constexpr PageTemplate kViewPhotoToolsTemplate{252, "sssss"};
inline constexpr PageTemplate kViewNoticeTemplate{253, "s"};
// The owner's marks: the favourites' main part (controls, count, tiles,
// empty line); the viewer's heart (address, the value its post sends,
// pressed, glyph); the cover form (address, the folder's button) and its
// folder's button (folder name); the albums' tile of the favourites
// (picture or no cover, count); the strip of this day in earlier years
// (tiles) and a year's heading in it (how long ago).
inline constexpr PageTemplate kViewFavouritesMainTemplate{260, "ssss"};
inline constexpr PageTemplate kViewHeartTemplate{261, "ssss"};
inline constexpr PageTemplate kViewCoverFormTemplate{262, "ss"};
inline constexpr PageTemplate kViewCoverFolderTemplate{263, "s"};
inline constexpr PageTemplate kViewFavouritesTileTemplate{264, "ss"};
inline constexpr PageTemplate kViewOnThisDayTemplate{265, "s"};
inline constexpr PageTemplate kViewYearsAgoTemplate{266, "s"};
// The timeline: its main part (controls, the years, tiles, empty line), a
// year of the scrubber (year, year, year), a month's heading (month as
// YYYY-MM, year, its name; after what ends the month's last row) and the links to newer and older files (cursor).
inline constexpr PageTemplate kViewTimelineMainTemplate{270, "ssss"};
inline constexpr PageTemplate kViewTimelineYearTemplate{271, "sss"};
inline constexpr PageTemplate kViewMonthTemplate{272, "sss"};
inline constexpr PageTemplate kViewNewerTemplate{273, "s"};
inline constexpr PageTemplate kViewOlderTemplate{274, "s"};

inline constexpr PageTemplate kAllPageTemplates[] = {
    kPhotoAreaTemplate,  kPhotoViewerTemplate, kFolderFooterTemplate, kViewerHeadTemplate, kEmptyTemplate,
    kLostFileTemplate,   kErrorTemplate,       kAlbumRowTemplate,     kListingFrameTemplate, kMainTemplate,
    kPageStartTemplate,  kAlbumIndexFooterTemplate, kMusicTemplate,   kFileViewerTemplate,   kIndexHeadTemplate,
    kLoaderTemplate,     kTagFrameTemplate,    kDownloadTemplate,     kThemeLinksTemplate,   kForbiddenPageTemplate,
    kSignInTemplate,     kPagerTemplate,      kFolderListTemplate,  kViewStyleTemplate,    kViewScriptTemplate,
    kViewHeadTemplate,   kViewBarTemplate,    kViewWarmingTemplate, kViewConfirmDeleteTemplate, kViewDeletedTemplate,
    kViewPhotoStageTemplate, kViewPhotoFormsTemplate, kViewVideoStageTemplate, kViewStepsTemplate,
    kViewVideoToolsTemplate, kViewTagLineTemplate, kViewSearchMainTemplate, kViewEmptyLineTemplate,
    kViewResultsTemplate, kViewShareFailedTemplate, kViewSharedTemplate, kViewFactTemplate, kViewMapLinkTemplate,
    kViewFactsTemplate, kViewTilePictureTemplate, kViewFolderTileTemplate, kViewNoCoverTemplate,
    kViewFolderDescriptionTemplate, kViewCountsTemplate, kViewPhotoTileTemplate, kViewVideoTileTemplate,
    kViewNoLengthTemplate, kViewLengthTemplate, kViewLabelTemplate, kViewLabelTagTemplate,
    kViewSizeControlTemplate, kViewNamesControlTemplate, kViewSortsTemplate, kViewSortTemplate,
    kViewSortRisingTemplate, kViewSortFallingTemplate, kViewDownloadsTemplate, kViewDownloadAllTemplate,
    kViewDayTemplate, kViewFileTileTemplate, kViewMoreTemplate, kViewFolderMainTemplate, kViewShareFormTemplate,
    kViewAddFormTemplate, kViewAlbumsMainTemplate, kViewMusicTemplate, kViewTrailAlbumsTemplate,
    kViewTrailStepTemplate, kViewTrailGapTemplate, kViewPageEndTemplate, kViewPhotoToolsTemplate, kViewNoticeTemplate,
    kViewFavouritesMainTemplate, kViewHeartTemplate, kViewCoverFormTemplate, kViewCoverFolderTemplate,
    kViewFavouritesTileTemplate, kViewOnThisDayTemplate, kViewYearsAgoTemplate,
    kViewTimelineMainTemplate, kViewTimelineYearTemplate, kViewMonthTemplate, kViewNewerTemplate, kViewOlderTemplate,
};

inline constexpr int kForbiddenTemplate = kForbiddenPageTemplate.number;

namespace detail {

template <typename T>
constexpr char ValueLetter() {
  if constexpr (std::is_same_v<T, int>) return 'd';
  if constexpr (std::is_convertible_v<T, const char*>) return 's';
  return '?';
}

template <typename... Args>
constexpr bool FillsIn(const char* letters) {
  if (letters == nullptr) return false;
  constexpr char given[] = {ValueLetter<Args>()..., '\0'};
  std::size_t i = 0;
  for (; letters[i] != '\0' && given[i] != '\0'; ++i) {
    if (letters[i] != given[i]) return false;
  }
  return letters[i] == '\0' && given[i] == '\0';
}

}  // namespace detail

// The template's bytes; empty when the program has no such template.
inline std::string LoadPageTemplate(const PageTemplate& page) {
  std::string text;
  LoadTemplate(page.number, text);
  return text;
}

// A formatted template within its length + margin (Templates.h).
template <const PageTemplate& kTemplate, typename... Args>
std::string FormatPage(std::size_t margin, Args... args) {
  static_assert(detail::FillsIn<Args...>(kTemplate.values), "the values do not match the template's placeholders");
  std::string format;
  if (!LoadTemplate(kTemplate.number, format)) return {};
  return FormatTemplate(format, margin, args...);
}

// The same for a template already loaded, formatted many times.
template <const PageTemplate& kTemplate, typename... Args>
std::string FormatLoadedPage(const std::string& format, std::size_t margin, Args... args) {
  static_assert(detail::FillsIn<Args...>(kTemplate.values), "the values do not match the template's placeholders");
  return FormatTemplate(format, margin, args...);
}

namespace detail {

inline std::size_t TextLength(const std::string& text) { return text.size(); }
inline std::size_t TextLength(const char* text) { return std::strlen(text); }
inline const char* TextPointer(const std::string& text) { return text.c_str(); }
inline const char* TextPointer(const char* text) { return text; }

}  // namespace detail

// A template whose values are all texts, of any length, each given whole:
// the margin is their length, so nothing is ever cut.
template <const PageTemplate& kTemplate, typename... Texts>
std::string FillPage(const Texts&... texts) {
  return FormatPage<kTemplate>((detail::TextLength(texts) + ... + std::size_t{1}), detail::TextPointer(texts)...);
}

}  // namespace velto

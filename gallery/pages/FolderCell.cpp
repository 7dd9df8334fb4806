// One cell of the listing grid: a folder, a photo with its thumbnail, or
// another file with its icon, each linked to the listing script.

#include <string_view>

#include "gallery/DirectoryEntry.h"
#include "gallery/HtmlEscape.h"
#include "gallery/media/FileKinds.h"
#include "gallery/pages/GalleryPages.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "platform/AsciiCase.h"
#include "platform/FileInfo.h"

namespace velto {

namespace {

constexpr std::size_t kShownNameLimit = 10;
// A name of more than ten characters keeps seven and gains three dots: "holiday-2024.jpg" is shown
// as "holiday...".
constexpr std::size_t kShortenedNameKeeps = 7;
constexpr std::uint64_t kKilobyte = 1024;

// In UTF-8 the bytes that continue a character have 10 as their top two bits; any other byte
// starts one.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Counted in characters, not bytes, so a name is never cut inside a letter.
std::string ShownName(std::string_view name) {
  std::size_t characters = 0;
  std::size_t cut = name.size();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!StartsCharacter(name[i])) continue;
    // Seven characters are already counted when the eighth starts, so the cut falls just before
    // it.
    if (characters == kShortenedNameKeeps) cut = i;
    ++characters;
  }
  if (characters <= kShownNameLimit) return std::string(name);
  return std::string(name.substr(0, cut)) + "...";
}

std::string SizeText(std::uint64_t size) {
  // The shift leaves something from 4294967296 bytes on. Below that, kilobytes are rounded down:
  // 2047 bytes show as 1K.
  if (size >> 32) return "Size:&gt;4GB&nbsp;";
  if (size < kKilobyte) return "Size:&lt;1K&nbsp;";
  return "Size:" + std::to_string(size / kKilobyte) + "K&nbsp;";
}

// The extension's own icon when the web root has one, else the generic one.
std::string FileIcon(const std::string& webRoot, std::string_view name) {
  std::size_t dot = name.rfind('.');
  // A name that ends in its dot has no extension and takes the generic icon.
  if (dot != std::string_view::npos && dot + 1 < name.size()) {
    // The web root's icons have lower-case names; "b.JPG" shows jpg.gif.
    std::string extension = AsciiLower(name.substr(dot + 1));
    if (extension.find('/') == std::string::npos && FileExists(webRoot + "/icons/" + extension + ".gif"))
      return "/icons/" + EscapeHtml(EncodeUrlPath(extension)) + ".gif";
  }
  return "/icons/not.gif";
}

}  // namespace

// Appends one cell to page and moves the caller's counters on: cellCounter for every entry,
// photoCounter for photos only. The thumbnail may be null; without a usable one, a photo that has
// a size, or another file, falls back to its icon.
void CGalleryPages::FolderCell(const char* folderIcon, std::string& page, const std::string& path,
                               int& photoCounter, int& cellCounter, const std::string& webRoot,
                               const DirectoryEntry& entry, const ThumbnailJob* thumbnail) {
  // Raised before use, so numbers start at 1 and photos leave gaps: a folder, a photo and a text
  // file in turn get the ids dv_1, left_0 and dv_3.
  ++cellCounter;
  const std::string& linkName = entry.name;
  bool folder = entry.IsDirectory();
  bool photo = !folder && IsImageFile(entry.name);
  std::string caption = EscapeHtml(entry.name);
  // The size text already holds HTML entities, so it joins after the name is escaped; escaping it
  // too would show "&nbsp;" as letters.
  if (!folder) caption += "\r\n" + SizeText(entry.size);
  std::string link = EscapeLinkScriptString(linkName);
  std::string photoAddress = EscapeHtml(EncodeUrlPath(path + "/" + linkName));

  std::string opening;
  std::string picture;
  if (folder) {
    opening = "<a title=\"" + caption + "\" href=\"javascript:checkdr('" + link + "')\">";
    picture = std::string("/icons/") + folderIcon;
  } else if (photo) {
    opening = "<a title=\"" + caption + "\" href=\"javascript:checkht('" + link + "')\">";
    if (entry.size == 0) {
      picture = photoAddress;
    } else if (thumbnail && thumbnail->result == ThumbnailOutcome::Ready) {
      picture = "/thumbnail/" + EscapeHtml(EncodeUrlPath(thumbnail->thumbnailName));
    } else if (thumbnail && thumbnail->result == ThumbnailOutcome::PhotoItself) {
      picture = photoAddress;
    } else {
      picture = FileIcon(webRoot, entry.name);
    }
  } else {
    // The script is handed the id that the IMG below gets, so cellCounter must not change between
    // the two.
    opening = "<a title=\"" + caption + "\" href=\"javascript:checkdv('" + link + "', 'dv_" +
              std::to_string(cellCounter) + "')\">";
    // A video's poster stands in for its icon.
    picture = thumbnail && thumbnail->result == ThumbnailOutcome::Ready
                  ? "/thumbnail/" + EscapeHtml(EncodeUrlPath(thumbnail->thumbnailName))
                  : FileIcon(webRoot, entry.name);
  }

  std::string id = photo ? "left_" + std::to_string(photoCounter++) : "dv_" + std::to_string(cellCounter);
  page += "                      <TD class=thumb1 align=center>";
  page += opening;
  page += "\r\n\t\t\t\t\t\t\t\t<IMG class=img id=\"";
  page += id;
  page += "\" onerror=\"javascript: gotoErr(this)\" alt=\"";
  page += caption;
  page += "\" src=\"";
  page += picture;
  page += "\" align=Top><BR>";
  // Shortened first and escaped after, since a cut through escaped text could split an entity.
  page += EscapeHtml(ShownName(entry.name));
  page += "</A></TD>\r\n";
}

}  // namespace velto

/*
 * Builds the viewer's list of facts about one photo from its EXIF head, its pixel size and its
 * file information. DetailsList asks these sources separately, so a photo without readable EXIF
 * still gets its size rows. Most values pass through Row, which drops empty ones and escapes the
 * rest. The position is put together apart, because it may carry a map link.
 */
#include "gallery/view/ViewDetails.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/media/PhotoDetails.h"
#include "gallery/media/PhotoPixelSize.h"
#include "gallery/media/RawPreview.h"
#include "platform/AsciiCase.h"
#include "platform/FileInfo.h"

namespace velto {

namespace {

// Degrees with a point whatever the locale: they go into addresses too.
std::string Degrees(double value, int decimals) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  // A number too long for the buffer gives an empty text instead of a cut one.
  return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

std::string FileSizeText(std::uint64_t size) {
  constexpr double kKilo = 1024.0;
  if (size < 1024) return std::to_string(size) + " bytes";
  const double kilobytes = static_cast<double>(size) / kKilo;
  if (kilobytes < kKilo) return Degrees(kilobytes, 0) + " KB";
  const double megabytes = kilobytes / kKilo;
  // For example, 5000000 bytes are about 4882.8 KB, then 4.77 MB, shown as "4.8 MB".
  if (megabytes < kKilo) return Degrees(megabytes, 1) + " MB";
  return Degrees(megabytes / kKilo, 2) + " GB";
}

// "2024:07:14 18:03:21", as EXIF writes it, read as a date is written.
std::string DateText(std::string date) {
  // The length is tested first, so both indexes exist; a date of another shape is shown as it
  // came.
  if (date.size() >= 10 && date[4] == ':' && date[7] == ':') date[4] = date[7] = '-';
  return date;
}

std::string PositionText(double latitude, double longitude) {
  // The sign becomes a letter: -33.8568 and 151.2153 read "33.85680° S, 151.21530° E". Zero counts
  // as N and E.
  return Degrees(std::fabs(latitude), 5) + "\u00b0 " + (latitude < 0 ? "S" : "N") + ", " +
         Degrees(std::fabs(longitude), 5) + "\u00b0 " + (longitude < 0 ? "W" : "E");
}

void Row(std::string& list, const char* label, const std::string& value, const char* key) {
  if (value.empty()) return;
  // Only the value is escaped here, so label and key must be texts of the code, never of the
  // photo.
  list += FillPage<kViewFactTemplate>(label, key, EscapeHtml(value));
}

void Replace(std::string& text, std::string_view placeholder, const std::string& value) {
  // The search goes on behind the inserted value, so the loop ends even if a value held the
  // placeholder.
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string MapLink(const std::string& mapUrl, double latitude, double longitude) {
  const std::string_view url(mapUrl);
  // Other schemes give no link, and DetailsList then shows the position as plain text.
  if (!EqualsNoCase(url.substr(0, 8), "https://") && !EqualsNoCase(url.substr(0, 7), "http://")) return "";
  std::string link = mapUrl;
  Replace(link, "{lat}", Degrees(latitude, 6));
  Replace(link, "{lon}", Degrees(longitude, 6));
  return link;
}

std::string DetailsList(const std::string& localPath, const DetailsOptions& options) {
  PhotoDetails details;
  std::string head;
  const bool known = ReadPhotoHead(localPath, head) && ReadPhotoDetails(head, details);
  std::string list;
  if (known) {
    Row(list, "Taken", DateText(details.dateTaken), "date");
    Row(list, "Camera", details.camera, "camera");
    Row(list, "Lens", details.lens, "lens");
    Row(list, "Exposure", details.exposure, "exposure");
    Row(list, "Aperture", details.aperture, "aperture");
    Row(list, "ISO", details.iso, "iso");
    Row(list, "Focal length", details.focalLength, "focal");
  }
  PhotoPixels pixels;
  // A raw photo's size needs both the preview reader and its children; when either is missing, the
  // row is left out.
  const bool sized = IsRawName(localPath)
                         ? options.raw && options.rawChildren &&
                               options.raw->PixelSize(localPath, *options.rawChildren, pixels.width, pixels.height)
                         : ReadPixelSize(localPath, pixels);
  if (sized) Row(list, "Pixels", std::to_string(pixels.width) + " \u00d7 " + std::to_string(pixels.height), "pixels");
  FileInfo info = GetFileInfo(localPath);
  if (info.exists && !info.IsDirectory())
    Row(list, "File size", FileSizeText(static_cast<std::uint64_t>(info.size)), "size");
  // With showPosition off, the coordinates appear neither as text nor inside a link.
  if (known && details.hasPosition && options.showPosition) {
    const std::string position = PositionText(details.latitude, details.longitude);
    const std::string link = MapLink(options.mapUrl, details.latitude, details.longitude);
    // Filled without Row, which would escape the link's own markup; address and text are each
    // escaped before they go in.
    list += FillPage<kViewFactTemplate>(
        "Position", "position",
        link.empty() ? EscapeHtml(position) : FillPage<kViewMapLinkTemplate>(EscapeHtml(link), EscapeHtml(position)));
  }
  return list.empty() ? "" : FillPage<kViewFactsTemplate>(list);
}

}  // namespace velto

// A photo of the phone gallery at a tile's or a screen's size, made on
// demand into the thumbnail folder and kept there like the listing's
// thumbnails, within the same decode budget.

#include <fstream>
#include <iterator>

#include "gallery/HtmlEscape.h"
#include "gallery/QueryNumber.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "gallery/view/ViewPages.h"
#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// Browsers may keep a sized photo a while: its address stays the same when
// the photo is rewritten, so not for long.
constexpr const char* kSizedPhotoCaching = "Cache-Control: max-age=300\r\n";

CPageAnswer NotFound() {
  CPageAnswer answer;
  answer.status = 404;
  answer.contentType = "text/plain";
  answer.body = "No such photo";
  return answer;
}

}  // namespace

std::optional<CPageAnswer> CViewPages::SizedPhoto(const CPageRequest& request, const std::string& query) {
  std::optional<ThumbnailClass> sizeClass;
  std::string value;
  if (CGalleryRouter::GetQueryParam(query, "size=", value)) {
    sizeClass = TileClass(QueryNumber(query, "size="));
  } else {
    sizeClass = ScreenClass(QueryNumber(query, "fit="));
  }
  if (!sizeClass) return NotFound();

  FileInfo info = GetFileInfo(request.localPath);
  if (!info.exists || info.IsDirectory()) return NotFound();
  DirectoryEntry entry;
  entry.name = request.localPath.substr(request.localPath.rfind('/') + 1);
  entry.folder = info.IsDirectory();
  entry.size = static_cast<std::uint64_t>(info.size);
  entry.writeTime = TicksSince1601(info.writeTime, info.writeNanoseconds);
  const std::string name = sizeClass->name(request.localPath, entry);

  CThumbnailMaker maker(*m_site.decode, m_site.folders.thumbnails, *sizeClass, m_site.raw);
  switch (maker.Make(EscapePercentSigns(request.localPath), name)) {
    case ThumbnailOutcome::Ready:
      break;
    case ThumbnailOutcome::PhotoItself: {
      // No larger than the box: the original, at the album address that
      // serves it as a plain file.
      CPageAnswer answer;
      answer.status = 302;
      answer.extraHeaders = "Location: " + EncodeUrlPath(request.path) + "\r\n";
      return answer;
    }
    case ThumbnailOutcome::None:
    case ThumbnailOutcome::NoSuchPhoto:
      return NotFound();
  }
  std::ifstream file(JoinPath(m_site.folders.thumbnails, name), std::ios::binary);
  if (!file) return NotFound();
  CPageAnswer answer;
  answer.contentType = "image/jpeg";
  answer.noCache = false;
  answer.extraHeaders = kSizedPhotoCaching;
  answer.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return answer;
}

}  // namespace velto

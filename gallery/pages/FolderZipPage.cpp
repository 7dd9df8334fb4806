// A folder's photos and videos as one ZIP download, streamed as it is sent:
// the answer carries the archive's length and a source the engine pulls.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/GalleryRouter.h"
#include "gallery/finding/FolderZip.h"
#include "gallery/pages/ErrorPage.h"
#include "gallery/pages/GalleryPages.h"
#include "http/BodySource.h"
#include "http/ResponseHead.h"

namespace velto {

namespace {

// The engine pulls the archive through the protocol's body interface.
class CZipBodySource : public CBodySource {
 public:
  CZipBodySource(std::vector<ZipEntrySource> entries, std::shared_ptr<CPositionPatchCache> positions)
      : m_zip(std::move(entries)) {
    m_zip.BlankPositionsWith(std::move(positions));
  }
  std::int64_t Length() const { return m_zip.ExpectedSize(); }
  bool Produce(std::string& out, std::size_t limit) override { return m_zip.Produce(out, limit) == ZipStep::kMore; }

 private:
  CZipStream m_zip;
};

// The last step of an album address ("/trip/2024/" gives "2024").
std::string FolderNameOf(const std::string& path) {
  std::string_view rest(path);
  while (rest.ends_with('/')) rest.remove_suffix(1);
  std::size_t slash = rest.rfind('/');
  std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  return name.empty() ? std::string("album") : std::string(name);
}

CPageAnswer NotFound() {
  CPageAnswer answer = CPageAnswer::Html(GalleryErrorPage(ErrorTitle(404)));
  answer.status = 404;
  return answer;
}

// The answer to "?action=zip" of an album folder, "&all=1" with its
// sub-folders, without the home's own files; Not Found for anything else.
// With positions, every entry goes out with its position blanked.
CPageAnswer FolderZipAnswer(const CPageRequest& request, const CHomeFiles& own,
                            std::shared_ptr<CPositionPatchCache> positions) {
  if (request.kind != PathKind::kAlbumFolder || request.localPath.empty()) return NotFound();
  std::string all;
  bool recursive = CGalleryRouter::GetQueryParam(request.query, "all=", all) && all == "1";
  auto source =
      std::make_shared<CZipBodySource>(FolderZipEntries(request.localPath, recursive, own), std::move(positions));
  CPageAnswer answer;
  answer.contentType = "application/zip";
  answer.extraHeaders = ZipDisposition(FolderNameOf(request.path));
  answer.bodyLength = source->Length();
  answer.bodySource = std::move(source);
  return answer;
}

}  // namespace

CPageAnswer CGalleryPages::FolderZipPage(const CPageRequest& request) {
  return FolderZipAnswer(request, m_site.folders.own,
                         m_site.HidesPositionFrom(request.remote) ? m_site.positions : nullptr);
}

}  // namespace velto

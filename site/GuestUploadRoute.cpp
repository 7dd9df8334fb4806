#include "site/GuestUploadRoute.h"

#include <ctime>
#include <optional>

#include "gallery/DirectoryEntry.h"
#include "gallery/GalleryRouter.h"
#include "gallery/access/GuestUpload.h"
#include "gallery/access/RequestOrigin.h"
#include "gallery/view/ViewPages.h"
#include "platform/AsciiCase.h"
#include "platform/FullPath.h"
#include "platform/TextRoutines.h"
#include "site/LinkGrant.h"

namespace velto {

namespace {

constexpr const char* kViewPrefix = "/view/";

class CUploadSink : public CBodySink {
 public:
  explicit CUploadSink(const std::string& folder) { upload.emplace(folder); }
  bool Take(const char* data, std::size_t size) override { return upload && upload->Write(data, size); }

  // Reset once the upload is answered: a temporary not put in place goes.
  std::optional<CGuestUpload> upload;
};

std::string AskedName(const CPageRequest& page) {
  std::string name;
  CGalleryRouter::GetQueryParam(page.query, "name=", name);
  return SafeUploadName(DecodeFormValue(name, true));
}

std::string Megabytes(std::int64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

// The grant of a link whose guest may add to the folder the page names,
// or the refusal.
std::optional<CLinkGrant> UploadGrant(const CSite& site, const CPageRequest& page, CPageAnswer& refusal) {
  refusal = CPageAnswer::Text(403, "Only a share link that lets you add photos can add them here.");
  if (!page.remote || !page.view || page.kind != PathKind::kAlbumFolder) return std::nullopt;
  std::optional<CLinkGrant> grant = LinkGrantOf(site, page.cookie, std::time(nullptr));
  if (!grant || !grant->link.mayAdd || !GrantCovers(*grant, page)) return std::nullopt;
  // Into the shared folder itself, whose own folder for the link takes them.
  std::string path = page.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path != grant->address) return std::nullopt;
  // A page of another site cannot post a guest's files.
  if (!IsOwnSiteRequest(page.origin, site)) return std::nullopt;
  return grant;
}

}  // namespace

bool AsksToAddFile(const CRequest& request) {
  if (!EqualsNoCase(request.m_strMethod, "POST") || !request.m_strPath.starts_with(kViewPrefix)) return false;
  std::string action;
  CGalleryRouter::GetQueryParam(request.m_strQuery, "action=", action);
  return EqualsNoCase(action, "add");
}

std::variant<CPageAnswer, std::unique_ptr<CBodySink>> PrepareUpload(const CSite& site, const CRequest& request,
                                                                    const CPageRequest& page) {
  CPageAnswer refusal;
  std::optional<CLinkGrant> grant = UploadGrant(site, page, refusal);
  const CSettings settings = site.Settings();
  const std::string name = AskedName(page);
  if (grant && (name.empty() || !IsPhotoOrVideoEntry(DirectoryEntry{name}))) {
    refusal = CPageAnswer::Text(415, "Only photos and videos can be added.");
  } else if (grant && request.m_nContentLength > settings.UploadFileLimitBytes()) {
    refusal = CPageAnswer::Text(413, "A file may be at most " + Megabytes(settings.UploadFileLimitBytes()) + ".");
  } else if (grant && grant->link.addedBytes + request.m_nContentLength > settings.UploadLinkLimitBytes()) {
    refusal = CPageAnswer::Text(413, "This link has no room for more photos.");
  } else if (grant) {
    auto sink = std::make_unique<CUploadSink>(JoinPath(grant->localFolder, GuestUploadFolderName(grant->link.label)));
    if (sink->upload->IsOpen()) return std::unique_ptr<CBodySink>(std::move(sink));
    refusal = CPageAnswer::Text(500, "The file could not be stored.");
  }
  return refusal;
}

bool IsStreamedUpload(const CRequest& request) {
  return dynamic_cast<CUploadSink*>(request.m_pBodySink.get()) != nullptr;
}

namespace {

CPageAnswer PlaceUpload(const CSite& site, CUploadSink* sink, const CPageRequest& page) {
  CPageAnswer refusal;
  // Revoked or expired while the body came: nothing is kept.
  std::optional<CLinkGrant> grant = UploadGrant(site, page, refusal);
  if (sink == nullptr || !sink->upload || !grant) return refusal;
  CGuestUpload& upload = *sink->upload;
  std::string error;
  const std::int64_t cap = site.Settings().UploadLinkLimitBytes();
  if (site.catalog.AddShareLinkBytes(grant->link.id, upload.Size(), cap, error) != kCatalogOk)
    return CPageAnswer::Text(413, "This link has no room for more photos.");
  std::string stored;
  const CGuestUpload::Outcome outcome = upload.PutInPlace(AskedName(page), stored);
  if (outcome != CGuestUpload::Outcome::kStored) {
    site.catalog.AddShareLinkBytes(grant->link.id, -upload.Size(), cap, error);
    return outcome == CGuestUpload::Outcome::kNotMedia ? CPageAnswer::Text(415, "Only photos and videos can be added.")
                                                       : CPageAnswer::Text(500, "The file could not be stored.");
  }
  const std::string folder = GuestUploadFolderName(grant->link.label);
  if (site.log)
    site.log("Share link " + std::to_string(grant->link.id) + " added " + grant->address + "/" + folder + "/" + stored +
             " from " + page.clientAddress);
  return CPageAnswer::Text(201, folder + "/" + stored);
}

}  // namespace

CPageAnswer FinishUpload(const CSite& site, const CRequest& request, const CPageRequest& page) {
  // The sink is the upload's own, whatever of the request is read only.
  auto* sink = dynamic_cast<CUploadSink*>(request.m_pBodySink.get());
  CPageAnswer answer = PlaceUpload(site, sink, page);
  // A refused file's temporary goes before its answer does, so a guest
  // who reads the answer finds no trace of it.
  if (sink) sink->upload.reset();
  return answer;
}

}  // namespace velto

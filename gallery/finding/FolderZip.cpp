#include "gallery/finding/FolderZip.h"

#include <algorithm>

#include "gallery/DirectoryEntry.h"
#include "gallery/pages/ErrorPage.h"
#include "gallery/pages/GalleryPages.h"
#include "gallery/GalleryRouter.h"
#include "gallery/HtmlEscape.h"
#include "http/ResponseHead.h"
#include "platform/FolderWalk.h"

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

struct ZipWalk {
  bool recursive;
  const CHomeFiles& own;
  CFolderWalk folders{};
  std::vector<ZipEntrySource> entries{};
};

void AddFolder(const std::string& folder, const std::string& prefix, int depth, ZipWalk& walk) {
  if (walk.own.Holds(folder) || !walk.folders.Enter(folder, depth)) return;
  std::vector<DirectoryEntry> listed;
  if (!ReadDirectoryEntries(folder, true, listed)) return;
  std::sort(listed.begin(), listed.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  std::string base = folder.ends_with('/') ? folder : folder + "/";
  for (const DirectoryEntry& entry : listed) {
    if (entry.IsDirectory() || walk.own.Holds(base + entry.name)) continue;
    walk.entries.push_back({prefix + entry.name, base + entry.name, static_cast<std::int64_t>(entry.size),
                            entry.WriteSeconds()});
  }
  if (!walk.recursive) return;
  for (const DirectoryEntry& entry : listed) {
    if (entry.IsDirectory()) AddFolder(base + entry.name, prefix + entry.name + "/", depth + 1, walk);
  }
}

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

}  // namespace

std::vector<ZipEntrySource> FolderZipEntries(const std::string& folder, bool recursive, const CHomeFiles& own) {
  ZipWalk walk{recursive, own};
  AddFolder(folder, "", 0, walk);
  return std::move(walk.entries);
}

std::string ZipDisposition(const std::string& folderName) {
  std::string file = folderName + ".zip";
  // Quotes, backslashes and characters outside printable ASCII have no
  // place in the plain form (one "_" each); filename* carries the real name.
  std::string fallback;
  for (char c : file) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xc0) continue;  // the rest of a UTF-8 character
    fallback += byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' ? '_' : c;
  }
  return "Content-Disposition: attachment; filename=\"" + fallback + "\"; filename*=UTF-8''" + EncodeUrlPath(file) +
         "\r\n";
}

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

CPageAnswer CGalleryPages::FolderZipPage(const CPageRequest& request) {
  return FolderZipAnswer(request, m_site.folders.own,
                         m_site.HidesPositionFrom(request.remote) ? m_site.positions : nullptr);
}

}  // namespace velto

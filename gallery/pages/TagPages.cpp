// The tag frame under a photo (it also loads the photo for the viewer) and
// the storing of a tag typed there.

#include <string>

#include "gallery/FileDeletion.h"
#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/QueryNumber.h"
#include "gallery/finding/TagKey.h"
#include "gallery/finding/TagPlace.h"
#include "gallery/pages/GalleryPages.h"
#include "platform/ErrorText.h"
#include "platform/FileInfo.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

// Room for what the size sum in TagFramePage leaves out: the error number and the status text.
constexpr std::size_t kTagMargin = 1024;
constexpr const char* kLostFilePicture = "/images/lostfile.gif";

enum TagFrameStatus { kTagShown = 0, kTagStored = 2, kTagFileMissing = 5 };

// The text goes into the page unescaped, "&nbsp;" being markup, so only fixed strings may be
// returned here.
const char* StatusText(int status) {
  switch (status) {
    case kTagStored: return "completed!";
    case kTagFileMissing: return "inexistent!";
    default: return "&nbsp;";
  }
}

// Zero and kFileDeleted have their own wording and are tested first; any other code is looked up
// as a system error.
std::string Message(int err) {
  if (err == 0) return "No preview available.";
  if (err == kFileDeleted) return "The operation completed successfully.";
  return SystemErrorText(static_cast<unsigned>(err));
}

}  // namespace

CPageAnswer CGalleryPages::TagFramePage(int status, const std::string& localPath, const std::string& path,
                                        const std::string& query) {
  int err = QueryNumber(query, "err=");
  FileInfo entry = GetFileInfo(localPath);
  std::string photo = entry.exists ? EncodeUrlPath(path) : kLostFilePicture;

  std::string tag;
  // With the lost-file picture in the photo's place the catalogue is not asked, and the field
  // stays empty.
  if (photo.find(kLostFilePicture) == std::string::npos) {
    // SaveTagPost builds its key by the same steps; change both together, or stored tags are no
    // longer found.
    TagKey key = MakeTagKey(entry, TagNameSegment(path));
    key.place = TagPlaceOf(m_site, path, localPath);
    std::string found;
    std::string ignored;
    // A failed lookup shows an empty field.
    m_site.catalog.GetTag(key.createKey, key.modifyKey, key.nameKey, key.place, found, ignored);
    tag = found;
  }

  const std::string uri = EscapeScriptString(photo);
  const std::string message = EscapeScriptString(Message(err));
  const std::string field = EscapeHtml(tag);
  // Measured after escaping, which lengthens text: a tag of one "&" counts as the five characters
  // of "&amp;".
  std::size_t margin = kTagMargin + uri.size() + message.size() + field.size();
  return CPageAnswer::Html(
      FormatPage<kTagFrameTemplate>(margin, uri.c_str(), err, message.c_str(), field.c_str(), StatusText(status)));
}

CPageAnswer CGalleryPages::SaveTagPost(const std::string& localPath, const std::string& path,
                                       const std::string& query, std::span<const char> body) {
  FileInfo entry = GetFileInfo(localPath);
  // Nothing is stored for a missing file; the frame answers "inexistent!" instead.
  if (!entry.exists) return TagFramePage(kTagFileMissing, "", path, query);
  std::string form(body.begin(), body.end());
  std::string field;
  CGalleryRouter::GetQueryParam(form, "tag=", field);
  std::string tag = DecodeFormValue(field, true);

  TagKey key = MakeTagKey(entry, TagNameSegment(path));
  key.place = TagPlaceOf(m_site, path, localPath);
  std::string ignored;
  // A failed store still answers "completed!", as the page has always done.
  m_site.catalog.SetTag(key.createKey, key.modifyKey, key.nameKey, key.place, tag, ignored);
  // The typed tag is not handed on: the frame reads the catalogue again, so it shows what is held
  // there.
  return TagFramePage(kTagStored, localPath, path, query);
}

}  // namespace velto

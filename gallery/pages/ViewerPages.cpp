// The pages shown in the photo area: the photo viewer, the file viewer and
// the lost file page, which also report the outcome of a deletion.

#include <string>

#include "gallery/FileDeletion.h"
#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/QueryNumber.h"
#include "gallery/pages/GalleryPages.h"
#include "platform/ErrorText.h"

namespace velto {

namespace {

constexpr std::size_t kViewerMargin = 1024;
// Never served: the tag frame's copy of it fails, which shows the message.
constexpr const char* kLostFilePicture = "/images/lostfile.gif";

}  // namespace

CPageAnswer CGalleryPages::PhotoViewPage(int status, const std::string& path) {
  const std::string address = EncodeUrlPath(path);
  std::string tagFrame;
  if (status == 0) {
    tagFrame = EscapeHtml(address) + "?action=tag&amp;err=0";
  } else {
    tagFrame = std::string(kLostFilePicture) + "?action=tag&amp;err=" + std::to_string(status);
  }
  const std::string uri = EscapeScriptString(address);
  // The budget grows with the names, so a long one never cuts the page.
  std::size_t margin = kViewerMargin + uri.size() + tagFrame.size();
  return CPageAnswer::Html(FormatPage<kPhotoViewerTemplate>(margin, uri.c_str(), tagFrame.c_str()));
}

CPageAnswer CGalleryPages::FileViewPage(int status, const std::string& path, const std::string& query) {
  std::string cell;
  CGalleryRouter::GetQueryParam(query, "aimg=", cell);
  // The frame page remembers which listing cell shows the file.
  std::string scriptLine = cell.empty() ? "" : "parent.a_img = \"" + EscapeScriptString(cell) + "\";\r\n";

  const std::string address = EncodeUrlPath(path);
  std::string inner = status == 0 ? EscapeHtml(address) + "?action=down" : "/lostfile.htm?desc=" + std::to_string(status);
  const std::string uri = EscapeScriptString(address);
  std::size_t margin = kViewerMargin + scriptLine.size() + uri.size() + inner.size();
  return CPageAnswer::Html(FormatPage<kFileViewerTemplate>(margin, scriptLine.c_str(), uri.c_str(), inner.c_str()));
}

CPageAnswer CGalleryPages::LostFilePage(const std::string& query) {
  int desc = QueryNumber(query, "desc=");
  int isOk = desc == kFileDeleted ? 1 : 0;
  std::string message = desc == kFileDeleted ? "The operation completed successfully." : SystemErrorText(static_cast<unsigned>(desc));
  message = EscapeHtml(message);
  return CPageAnswer::Html(FormatPage<kLostFileTemplate>(kViewerMargin + message.size(), isOk, message.c_str()));
}

}  // namespace velto

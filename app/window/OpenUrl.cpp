/*
 * Passes an address to the desktop and reports how that went.
 */
#include "app/window/OpenUrl.h"

#include <QDesktopServices>
#include <QUrl>

namespace velto {

OpenUrlResult OpenUrl(const std::string& address) {
  if (address.empty()) return OpenUrlResult::kNoAddress;
  // A host name without a scheme becomes an http URL.
  QUrl url = QUrl::fromUserInput(QString::fromStdString(address));
  if (!url.isValid()) return OpenUrlResult::kRefused;
  return QDesktopServices::openUrl(url) ? OpenUrlResult::kStarted : OpenUrlResult::kRefused;
}

}  // namespace velto

/*
 * Completes an address typed without a scheme and hands it to the desktop; success returns 42 (32
 * + 10).
 */
#include "app/window/OpenUrl.h"

#include <QDesktopServices>
#include <QUrl>

namespace velto {

int OpenUrl(const std::string& address) {
  if (address.empty()) return kOpenUrlNoAddress;
  QUrl url = QUrl::fromUserInput(QString::fromStdString(address));
  if (!url.isValid()) return 0;
  return QDesktopServices::openUrl(url) ? kOpenUrlStarted + 10 : 0;
}

}  // namespace velto

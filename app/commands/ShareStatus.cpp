/*
 * Builds the texts about web sharing from the configuration passed in and returns them, so the
 * caller chooses where they go. The exception is the QR code, whose colours depend on what
 * standard output is.
 */
#include "app/commands/ShareStatus.h"

#include <unistd.h>

#include "app/QrCode.h"
#include "app/dialogs/WebShareSetting.h"
#include "platform/Settings.h"

namespace velto {

std::string ShareViewAddress(CConfigFile& config, const std::string& hostAddress, int port) {
  return CWebShareSetting(config, hostAddress, port).ViewUrl();
}

std::string ShareStatusLine(CConfigFile& config, const std::string& hostAddress, int port) {
  CSettings settings(config);
  // With sharing off, neither the address nor the password is looked at.
  if (!settings.WebShare()) return "Web Share is off";
  std::string line = "Web Share is on: " + ShareViewAddress(config, hostAddress, port);
  if (!settings.GuestPasswordHash().empty()) line += " (password required)";
  return line;
}

std::string ShareQrText(const std::string& viewAddress) {
  QrMatrix matrix;
  if (!EncodeQr(viewAddress, matrix)) return {};
  // Colours only for a terminal; a file or a pipe gets the plain blocks.
  return QrTerminalText(matrix, isatty(STDOUT_FILENO) == 1);
}

}  // namespace velto

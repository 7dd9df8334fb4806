#pragma once
// The one line that says whether the album is shared, and where, with the
// QR code that points a phone there.

#include <string>

namespace velto {

class CConfigFile;

// "http://ADDRESS:PORT/view/", the address a phone is pointed at.
std::string ShareViewAddress(CConfigFile& config, const std::string& hostAddress, int port);
// "Web Share is on: http://ADDRESS:PORT/view/ (password required)", without
// the bracket when no password is set, or "Web Share is off".
std::string ShareStatusLine(CConfigFile& config, const std::string& hostAddress, int port);
// The QR code of the view address in half blocks, for standard output; ""
// when it cannot be made.
std::string ShareQrText(const std::string& viewAddress);

}  // namespace velto

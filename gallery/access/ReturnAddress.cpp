/*
 * Keeps the address carried through the sign-in form inside this site: AskedAddress builds it from
 * the request, and SameSiteOrHome checks the text that comes back.
 */
#include "gallery/access/ReturnAddress.h"

#include "gallery/HtmlEscape.h"

namespace velto {

bool IsSameSitePath(std::string_view address) {
  if (address.empty() || address.front() != '/') return false;
  if (address.size() > 1 && (address[1] == '/' || address[1] == '\\')) return false;
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    // The cast matters where char is signed: a UTF-8 byte would be negative, not 0x7f or more.
    // Space, CR and LF fall under 0x20 or equal it, so no header line can be split.
    if (byte <= 0x20 || byte >= 0x7f || c == '\\') return false;
  }
  return true;
}

std::string SameSiteOrHome(std::string_view address) {
  return IsSameSitePath(address) ? std::string(address) : std::string("/");
}

std::string AskedAddress(const CPageRequest& request) {
  std::string address = EncodeUrlPath(request.askedPath.empty() ? "/" : request.askedPath);
  // The path comes without its last "/": a folder's pages want it back.
  const bool folder = request.kind == PathKind::kAlbumFolder || (request.view && request.path == "/");
  if (folder && address.back() != '/') address += '/';
  if (request.query != "/" && !request.query.empty()) address += "?" + request.query;
  return address;
}

}  // namespace velto

#pragma once
// What a gallery page gives back: a status, a content type, extra header
// lines and a body. The site writes the head around it (site/PageResponse.h),
// so no page spells a status line, a length or the connection.

#include <cstdint>
#include <memory>
#include <string>

#include "http/BodySource.h"

namespace velto {

struct CPageAnswer {
  int status = 200;
  std::string contentType = "text/html";
  std::string extraHeaders;  // whole lines, each ended by CR LF; dropped when the head would grow too long
  std::string typeHeaders;   // lines about the type, written after it ("X-Content-Type-Options")
  std::string body;
  bool noCache = true;  // "Pragma" and "Cache-Control: no-cache"
  // A body made while it is sent, in place of body, of bodyLength bytes.
  std::shared_ptr<CBodySource> bodySource;
  std::int64_t bodyLength = 0;

  // A page of the gallery, made UTF-8 as it is sent.
  static CPageAnswer Html(const std::string& page, std::string extraHeaders = "");
  // A page template sent as it stands (an empty page for a number without one).
  static CPageAnswer Template(int number);
  // The Forbidden page, with the status that says so.
  static CPageAnswer Forbidden();
  // A 302 to location (a path of this site), with extra header lines.
  static CPageAnswer Redirect(const std::string& location, std::string extraHeaders = "");
  // A short UTF-8 text for a page's script.
  static CPageAnswer Text(int status, const std::string& text);
  // A post the gallery has no action for.
  static CPageAnswer PostNotImplemented();
};

}  // namespace velto

/*
 * Builds each answer from the struct's defaults (status 200, HTML, no caching) and changes only
 * what differs; template pages pass through Html, so they too are converted from ANSI to UTF-8.
 */
#include "gallery/PageAnswer.h"

#include "gallery/PageTemplates.h"
#include "gallery/Templates.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

constexpr const char kNotImplementedBody[] = "501 Not Implemented";

}  // namespace

CPageAnswer CPageAnswer::Html(const std::string& page, std::string extraHeaders) {
  CPageAnswer answer;
  answer.extraHeaders = std::move(extraHeaders);
  answer.body = AnsiToUtf8(page);
  return answer;
}

CPageAnswer CPageAnswer::Redirect(const std::string& location, std::string extraHeaders) {
  CPageAnswer answer;
  answer.status = 302;
  // Only Location gets its CR LF here, so extraHeaders must be empty or whole lines.
  answer.extraHeaders = "Location: " + location + "\r\n" + extraHeaders;
  return answer;
}

CPageAnswer CPageAnswer::Template(int number) {
  std::string page;
  LoadTemplate(number, page);
  return Html(page);
}

CPageAnswer CPageAnswer::Forbidden() {
  CPageAnswer answer = Template(kForbiddenTemplate);
  // Set afterwards, because Template answers with status 200.
  answer.status = 403;
  return answer;
}

CPageAnswer CPageAnswer::Text(int status, const std::string& text) {
  CPageAnswer answer;
  answer.status = status;
  answer.contentType = "text/plain; charset=utf-8";
  answer.body = text;
  return answer;
}

CPageAnswer CPageAnswer::PostNotImplemented() {
  CPageAnswer answer;
  answer.status = 501;
  // The one answer built here that drops the no-cache lines.
  answer.noCache = false;
  answer.body = kNotImplementedBody;
  return answer;
}

}  // namespace velto

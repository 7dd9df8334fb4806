#include "http/ErrorPage.h"

#include "http/ResponseHead.h"

namespace velto {

std::string PlainErrorPage(std::string_view title) {
  std::string page = "<html><head><title>";
  page += title;
  page += "</title></head><body>";
  page += title;
  page += "</body></html>\n";
  return page;
}

CAnswer MakeErrorAnswer(int code, ErrorPageMaker maker) {
  // The title of the status really sent (500 for a code without one).
  const int status = KnownStatus(code);
  return CAnswer::Error(status, (maker ? maker : &PlainErrorPage)(ErrorTitle(status)));
}

}  // namespace velto

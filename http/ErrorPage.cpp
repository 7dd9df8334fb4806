#include "http/ErrorPage.h"

#include <atomic>

#include "http/ResponseHead.h"

namespace velto {

namespace {

std::string PlainErrorPage(std::string_view title) {
  std::string page = "<html><head><title>";
  page += title;
  page += "</title></head><body>";
  page += title;
  page += "</body></html>\n";
  return page;
}

// Every site registers the same maker, so the last store wins harmlessly.
std::atomic<ErrorPageMaker> g_errorPageMaker{&PlainErrorPage};

}  // namespace

void SetErrorPageMaker(ErrorPageMaker maker) { g_errorPageMaker.store(maker ? maker : &PlainErrorPage); }

std::string ErrorPageBody(int code) { return g_errorPageMaker.load()(ErrorTitle(KnownStatus(code))); }

}  // namespace velto

// The routines every gallery page uses: query and cookie lookups, the theme
// and cookie dates.

#include <ctime>

#include "gallery/GalleryRouter.h"
#include "platform/AsciiCase.h"
#include "platform/GmtDate.h"

namespace velto {

namespace {

// Value from start up to the next "&", or to the end of the query.
std::string ValueUpToAmpersand(const std::string& query, std::size_t start) {
  std::size_t end = query.find('&', start);
  return query.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

bool CGalleryRouter::GetQueryParam(const std::string& query, const std::string& name, std::string& value) {
  std::size_t found = query.find("&" + name);
  if (found != std::string::npos) {
    value = ValueUpToAmpersand(query, found + 1 + name.size());
    return true;
  }
  found = query.find(name);
  if (found == std::string::npos) return false;
  if (found == 0) {
    value = ValueUpToAmpersand(query, name.size());
  } else {
    // The listing scripts join parameters with a literal "&amp;": a name
    // found there owns the rest of the query.
    value = query.substr(found + name.size());
  }
  return true;
}

bool CGalleryRouter::GetCookieValue(const std::string& cookie, const std::string& name, std::string& value) {
  std::size_t found = cookie.find(name);
  if (found == std::string::npos) return false;
  std::size_t start = found + name.size();
  std::size_t end = cookie.find(';', start);
  value = cookie.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

std::string CGalleryRouter::ThemeStyleSheet(const std::string& theme) {
  static constexpr const char* kThemes[][2] = {
      {"blue", "ts_blue.css"},     {"white", "ts_white.css"}, {"green", "ts_green.css"},
      {"orange", "ts_orange.css"}, {"red", "ts_red.css"},
  };
  for (const auto& entry : kThemes) {
    if (EqualsNoCase(theme, entry[0])) return entry[1];
  }
  return {};
}

std::string CGalleryRouter::ChooseStyleSheet(const std::string& query, const std::string& cookieTheme) {
  std::string sheet;
  std::string css;
  if (GetQueryParam(query, "css=", css) && !css.empty()) sheet = ThemeStyleSheet(css);
  if (sheet.empty() && !cookieTheme.empty()) sheet = ThemeStyleSheet(cookieTheme);
  if (sheet.empty()) sheet = "ts_blue.css";
  return sheet;
}

std::string CGalleryRouter::CookieExpiry(long seconds) { return CookieExpiry(seconds, std::time(nullptr)); }

std::string CGalleryRouter::CookieExpiry(long seconds, std::time_t now) {
  return FormatGmtDate(now + seconds);
}

}  // namespace velto

#pragma once
// The gallery's entry: decides which page or action answers a GET or POST
// and holds the page routines every page uses. Stateless; one is made per
// request on the connection thread.

#include <ctime>
#include <optional>
#include <string>

#include "gallery/PageAnswer.h"
#include "gallery/PageRequest.h"
#include "gallery/PathKind.h"
#include "gallery/Site.h"

namespace velto {

class CGalleryRouter {
 public:
  explicit CGalleryRouter(const CSite& site) : m_site(site) {}

  // The page that answers a GET (or the HEAD that stands for one); nothing
  // when the path is the static files' to answer.
  std::optional<CPageAnswer> Route(const CPageRequest& request);
  // A POST is always answered.
  CPageAnswer RoutePost(const CPageRequest& request);

  // Page routines.
  static bool GetQueryParam(const std::string& query, const std::string& name, std::string& value);
  static bool GetCookieValue(const std::string& cookie, const std::string& name, std::string& value);
  static std::string ThemeStyleSheet(const std::string& theme);
  // The style sheet for a page: query "css=", else the cookie theme, else blue.
  static std::string ChooseStyleSheet(const std::string& query, const std::string& cookieTheme);
  static std::string CookieExpiry(long seconds);
  static std::string CookieExpiry(long seconds, std::time_t now);
  static void BuildPageHead(bool forbid, int form, const std::string& cookieTheme,
                            const std::string& pageAddress, const std::string& query, std::string& out);

 private:
  const CSite& m_site;
};

}  // namespace velto

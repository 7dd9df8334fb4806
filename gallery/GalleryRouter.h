#pragma once
// The gallery's entry: decides which page or action answers a GET or POST
// and holds the page routines every page uses. Stateless; one is made per
// request on the connection thread.

#include <ctime>
#include <string>
#include <vector>

#include "gallery/RequestOrigin.h"
#include "gallery/Site.h"

namespace velto {

// Path kinds given by the path mapping. A thumbnail is served like an album
// file but is no file of an album: nothing may delete or tag it.
enum PathKind { kKindAlbumFolder = 1, kKindAlbumFile = -1, kKindThumbnail = -2, kKindMusic = 3, kKindOther = -100 };

class CGalleryRouter {
 public:
  explicit CGalleryRouter(const CSite& site) : m_site(site) {}
  virtual ~CGalleryRouter() = default;

  // True when handled; response then holds a complete HTTP response. The
  // origin facts decide, beside the remote flag, whether a deletion may run.
  bool Route(bool remote, const CRequestOrigin& origin, const std::string& cookie, int kind,
             const std::string& localPath, const std::string& path, const std::string& query, bool keepAlive,
             std::string& response);
  // Always handles the request.
  void RoutePost(bool remote, const CRequestOrigin& origin, const std::string& cookie, int kind,
                 const std::string& localPath, const std::string& path, const std::string& query, bool keepAlive,
                 const std::vector<char>& body, std::string& response);

  // Page routines.
  static void SendPage(bool keepAlive, const std::string& page, std::string& response,
                       const std::string& extraHeaders = "");
  static void SendTemplatePage(int number, bool keepAlive, std::string& response);
  static void PostNotImplemented(bool keepAlive, std::string& response);
  static bool GetQueryParam(const std::string& query, const std::string& name, std::string& value);
  static bool GetCookieValue(const std::string& cookie, const std::string& name, std::string& value);
  static std::string ThemeStyleSheet(const std::string& theme);
  // The style sheet for a page: query "css=", else the cookie theme, else blue.
  static std::string ChooseStyleSheet(const std::string& query, const std::string& cookieTheme);
  static std::string CookieExpiry(long seconds);
  static std::string CookieExpiry(long seconds, std::time_t now);
  static void BuildPageHead(bool forbid, int form, const std::string& cookieTheme,
                            const std::string& pageAddress, const std::string& query, std::string& out);

  // Pages of the router itself.
  void MainPage(bool keepAlive, std::string& response);
  void AlbumIndexPage(bool remote, const std::string& cookieTheme, const std::string& query,
                      const std::string& extraHeaders, bool keepAlive, std::string& response);

 protected:
  const CSite& m_site;
};

}  // namespace velto

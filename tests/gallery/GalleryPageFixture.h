#pragma once
// The gallery's pages answered by the real router in a temporary home, with
// the real settings file and album list cache. Requests go straight to
// Route / RoutePost; the answer is written as the site writes it and split
// with the test client's parser.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "catalogue/FolderRecord.h"
#include "gallery/GalleryRouter.h"
#include "gallery/Site.h"
#include "gallery/access/RequestOrigin.h"
#include "platform/ConfigFile.h"
#include "site/PageResponse.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"

namespace velto::test {

struct Album {
  std::string alias;
  std::string description;
};

class GalleryPageTest : public ::testing::Test {
 public:
  struct Answer {
    bool handled = false;
    std::string raw;  // "untouched" when not handled
    HttpResponse response;
  };

 protected:
  GalleryPageTest() { m_config.SetPath(m_home.Path("velto.conf")); }

  void SetAlbums(const std::vector<Album>& albums) {
    std::vector<FolderRecord> rows;
    for (const Album& album : albums) {
      FolderRecord row{};
      SetRecordText(row.f_id, std::to_string(rows.size() + 1));
      SetRecordText(row.f_alias, album.alias);
      SetRecordText(row.f_directory, m_home.Path("albums/" + album.alias));
      SetRecordText(row.f_descript, album.description);
      rows.push_back(row);
    }
    m_albums.Replace(std::move(rows));
  }

  // Albums named a1, a2, ... with descriptions "album N".
  void SetNumberedAlbums(int count) {
    std::vector<Album> albums;
    for (int i = 1; i <= count; ++i) albums.push_back({"a" + std::to_string(i), "album " + std::to_string(i)});
    SetAlbums(albums);
  }

  // The request as the dispatcher builds it (the cookie lower-cased by it).
  CPageRequest Request(bool remote, const std::string& cookie, PathKind kind, const std::string& localPath,
                       const std::string& path, const std::string& query) const {
    CPageRequest request;
    request.remote = remote;
    request.origin = m_origin;
    request.cookie = cookie;
    CGalleryRouter::GetCookieValue(cookie, "fwcssid=", request.theme);
    CGalleryRouter::GetCookieValue(cookie, "pagetype=", request.pageType);
    request.kind = kind;
    request.localPath = localPath;
    request.path = path;
    request.query = query;
    request.mayChange = MayChangeFiles(m_site, remote, m_origin, kind);
    return request;
  }

  Answer Get(const std::string& path, const std::string& query = "/", const std::string& cookie = "",
             PathKind kind = PathKind::kOther, bool remote = false, bool keepAlive = true) {
    CGalleryRouter router(m_site);
    Answer answer;
    answer.raw = "untouched";
    std::optional<CPageAnswer> page = router.Route(Request(remote, cookie, kind, "", path, query));
    answer.handled = page.has_value();
    if (answer.handled) Write(*page, keepAlive, answer);
    return answer;
  }

  Answer Post(const std::string& query, bool remote) {
    CGalleryRouter router(m_site);
    const std::vector<char> body{'t', '=', 'x'};
    CPageRequest request =
        Request(remote, "", PathKind::kAlbumFile, m_home.Path("albums/a1/p.jpg"), "/a1/p.jpg", query);
    request.body = body;
    Answer answer;
    answer.handled = true;
    Write(router.RoutePost(request), true, answer);
    return answer;
  }

  TempDir m_home;
  CConfigFile m_config;
  CCatalog m_catalog;
  CAlbumListCache m_albums;
  CRequestOrigin m_origin{"127.0.0.1:91", "", "same-origin"};  // the gallery's own pages
  CSite m_site{m_config, m_catalog, m_albums, CSiteFolders::OfHome(m_home.Path()), "192.0.2.10", "photo-box"};

 private:
  // The bytes the site writes for the answer.
  static void Write(const CPageAnswer& page, bool keepAlive, Answer& answer) {
    CResponse response;
    WritePageAnswer(page, keepAlive, false, response);
    answer.raw.assign(response.m_send.data(), response.m_nPending);
    Split(answer);
  }

  static void Split(Answer& answer) {
    std::optional<HttpResponse> parsed = ParseResponse(answer.raw);
    if (!parsed) {
      ADD_FAILURE() << "not an HTTP response: " << answer.raw.substr(0, 200);
      return;
    }
    answer.response = *parsed;
  }
};

}  // namespace velto::test

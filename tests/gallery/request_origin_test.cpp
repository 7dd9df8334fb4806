#include "gallery/RequestOrigin.h"

#include <gtest/gtest.h>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "platform/ConfigFile.h"

namespace velto {
namespace {

TEST(RequestOriginTest, OnlyTheGallerysOwnPagesMayChangeThings) {
  CConfigFile config;
  CCatalog catalog;
  CAlbumListCache albums;
  CSite site{config, catalog, albums, "192.168.1.20", "Photo-Box"};
  struct Case {
    const char* host;
    const char* origin;
    const char* fetchSite;
    bool allowed;
  } cases[] = {
      {"127.0.0.1:91", "", "", true},
      {"127.0.0.1:91", "http://127.0.0.1:91", "same-origin", true},
      {"localhost:92", "http://LOCALHOST:92", "", true},
      {"localhost.:92", "", "", true},
      {"photo-box:91", "http://photo-box:91/", "none", true},
      {"192.168.1.20:8091", "http://192.168.1.20:8091", "same-origin", true},
      {"127.0.0.1", "http://127.0.0.1:80", "", true},  // port 80 written or not
      {"", "", "", true},                               // no Host: not a browser
      // A name rebound to 127.0.0.1 keeps its own name in Host.
      {"evil.example:91", "", "", false},
      {"127.0.0.1.evil.example:91", "", "", false},
      {"photo-box.evil.example", "", "", false},
      {"127.0.0.2:91", "", "", false},
      {":91", "", "", false},
      // A page of another site made the browser send it.
      {"127.0.0.1:91", "http://evil.example", "", false},
      {"127.0.0.1:91", "http://127.0.0.1:92", "", false},
      {"127.0.0.1:91", "https://127.0.0.1:91", "", false},
      {"127.0.0.1:91", "null", "", false},
      {"127.0.0.1:91", "http://localhost:91", "", false},  // another origin, though the same machine
      {"127.0.0.1:91", "", "cross-site", false},
      {"127.0.0.1:91", "", "same-site", false},
      {"127.0.0.1:91", "http://127.0.0.1:91", "cross-site", false},
      {"", "http://127.0.0.1:91", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOwnSiteRequest({c.host, c.origin, c.fetchSite}, site), c.allowed)
        << c.host << " | " << c.origin << " | " << c.fetchSite;
  }
}

}  // namespace
}  // namespace velto

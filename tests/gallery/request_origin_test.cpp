#include "gallery/access/RequestOrigin.h"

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
  CSite site{config, catalog, albums, CSiteFolders::OfHome("/nowhere"), "192.168.1.20", "Photo-Box"};
  struct Case {
    const char* host;
    const char* origin;
    const char* fetchSite;
    const char* referer;
    bool allowed;
  } cases[] = {
      // Each of the three proofs alone is enough.
      {"127.0.0.1:91", "http://127.0.0.1:91", "", "", true},
      {"127.0.0.1:91", "", "same-origin", "", true},
      {"127.0.0.1:91", "", "none", "", true},  // the address bar
      {"127.0.0.1:91", "", "", "http://127.0.0.1:91/trip?action=lt", true},
      {"127.0.0.1:91", "http://127.0.0.1:91", "same-origin", "http://127.0.0.1:91/", true},
      {"localhost:92", "http://LOCALHOST:92", "", "", true},
      {"localhost.:92", "", "same-origin", "", true},
      {"photo-box:91", "http://photo-box:91/", "none", "", true},
      {"photo-box:91", "", "", "http://Photo-Box:91/trip/a.jpg?action=ht", true},
      {"192.168.1.20:8091", "http://192.168.1.20:8091", "same-origin", "", true},
      {"127.0.0.1", "http://127.0.0.1:80", "", "", true},  // port 80 written or not
      // Every loopback address is this computer; only a page it served names one.
      {"127.0.0.2:91", "", "same-origin", "", true},
      {"[::1]:91", "http://[::1]:91", "", "", true},
      {"127.0.0.1:91", "", "", "http://127.0.0.1:91?x", true},
      // No proof at all: what an <img> of another page sends to a plain-http
      // name, or any page with referrerpolicy="no-referrer".
      {"127.0.0.1:91", "", "", "", false},
      {"photo-box:91", "", "", "", false},
      {"", "", "", "", false},  // no Host is no exception
      {"", "", "same-origin", "", false},
      // A name rebound to 127.0.0.1 keeps its own name in Host.
      {"evil.example:91", "", "same-origin", "", false},
      {"evil.example:91", "http://evil.example:91", "", "http://evil.example:91/", false},
      {"127.0.0.1.evil.example:91", "", "none", "", false},
      {"photo-box.evil.example", "", "same-origin", "", false},
      {":91", "", "same-origin", "", false},
      // A page of another site made the browser send it.
      {"127.0.0.1:91", "http://evil.example", "", "", false},
      {"127.0.0.1:91", "http://127.0.0.1:92", "", "", false},
      {"127.0.0.1:91", "https://127.0.0.1:91", "", "", false},
      {"127.0.0.1:91", "null", "", "", false},
      {"127.0.0.1:91", "http://localhost:91", "", "", false},  // another origin, though the same machine
      {"127.0.0.1:91", "", "cross-site", "", false},
      {"127.0.0.1:91", "", "same-site", "", false},
      {"127.0.0.1:91", "http://127.0.0.1:91", "cross-site", "", false},
      {"", "http://127.0.0.1:91", "", "", false},
      {"127.0.0.1:91", "", "", "https://evil.example/", false},
      {"photo-box:91", "", "", "https://evil.example/", false},
      {"127.0.0.1:91", "", "same-origin", "https://evil.example/", false},  // any word of another site refuses
      {"127.0.0.1:91", "", "", "http://127.0.0.1:92/", false},
      {"127.0.0.1:91", "", "", "https://127.0.0.1:91/", false},
      {"127.0.0.1:91", "", "", "http://127.0.0.1:91@evil.example/", false},
      {"127.0.0.1:91", "", "", "http://127.0.0.1:91.evil.example/", false},
      {"127.0.0.1:91", "", "", "http://", false},
      {"127.0.0.1:91", "", "", "about:blank", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOwnSiteRequest({c.host, c.origin, c.fetchSite, c.referer}, site), c.allowed)
        << c.host << " | " << c.origin << " | " << c.fetchSite << " | " << c.referer;
  }
}

TEST(RequestOriginTest, AHeadChangesNothingWhateverItSends) {
  CConfigFile config;
  CCatalog catalog;
  CAlbumListCache albums;
  CSite site{config, catalog, albums, CSiteFolders::OfHome("/nowhere"), "192.168.1.20", "Photo-Box"};
  EXPECT_FALSE(IsOwnSiteRequest({"127.0.0.1:91", "http://127.0.0.1:91", "same-origin", "http://127.0.0.1:91/", true},
                                site));
}

}  // namespace
}  // namespace velto

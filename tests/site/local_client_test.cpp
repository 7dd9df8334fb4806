// Which peers the dispatcher takes for a browser on this computer.

#include <gtest/gtest.h>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "platform/ConfigFile.h"
#include "site/Dispatcher.h"

namespace velto {
namespace {

TEST(LocalClient, LoopbackAndEveryAssignedAddressAreLocalTheRestIsRemote) {
  CConfigFile config;
  CCatalog catalog;
  CAlbumListCache albums;
  CSite site{config, catalog, albums, CSiteFolders::OfHome("/nowhere"), "192.0.2.2", "photo-box",
             {"127.0.0.1", "::1", "192.0.2.2", "fd00::2", "10.8.0.5", "fe80::fc:ff:fe00:1"}};
  CDispatcher dispatcher(site);
  struct Case {
    const char* peer;
    bool local;
  } cases[] = {
      {"127.0.0.1", true},
      {"::1", true},
      {"192.0.2.2", true},
      {"10.8.0.5", true},  // a second interface (a VPN)
      {"fd00::2", true},
      {"FD00::2", true},
      {"fe80::fc:ff:fe00:1", true},
      {"::ffff:127.0.0.1", true},  // an IPv4 peer on a dual-stack socket
      {"::ffff:192.0.2.2", true},
      {"127.0.0.2", false},  // loopback, but not an address of any interface
      {"127.0.1.1", false},
      {"::ffff:127.0.0.2", false},
      {"192.0.2.3", false},
      {"fd00::3", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dispatcher.IsLocalClient(c.peer), c.local) << c.peer;
}

TEST(LocalClient, WithoutAnyInterfaceListTheOwnAddressStillCounts) {
  CConfigFile config;
  CCatalog catalog;
  CAlbumListCache albums;
  CSite site{config, catalog, albums, CSiteFolders::OfHome("/nowhere"), "192.0.2.2", ""};
  CDispatcher dispatcher(site);
  EXPECT_TRUE(dispatcher.IsLocalClient("192.0.2.2"));
  EXPECT_TRUE(dispatcher.IsLocalClient("127.0.0.1"));
  EXPECT_FALSE(dispatcher.IsLocalClient("127.0.0.2"));
}

}  // namespace
}  // namespace velto

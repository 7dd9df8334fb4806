// The address the web share dialog gives to friends, from the real
// application on this machine's own tables, and the rule that a browser on
// this computer is local whichever of its addresses it comes from.

#include <gtest/gtest.h>

#include "app/HomeSetup.h"
#include "app/VeltoApp.h"
#include "app/dialogs/WebShareSetting.h"
#include "platform/NetworkAddress.h"
#include "tests/app/ServerProcess.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

struct StartedApp {
  test::TempDir home;
  CVeltoApp app;
  int port = 0;

  bool Start() {
    StartupOptions options;
    options.home = home.Path();
    options.installSource = InstallationSource(test::ProgramDir());
    std::string error;
    if (app.InitInstance(options, error) != StartupResult::Started) {
      ADD_FAILURE() << error;
      return false;
    }
    app.CreateServer();
    if (!app.StartServer(0)) return false;
    port = app.m_nPort;
    return true;
  }
};

int StatusFrom(const std::string& from, const std::string& to, int port) {
  test::RawClient::Options options;
  options.localAddress = from;
  options.serverAddress = to;
  test::RawClient client(options);
  if (!client.Connect(port)) return -1;
  client.Send("GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  auto response = client.ReadResponse();
  return response ? response->status : 0;
}

TEST(OwnAddress, TheDialogNamesTheNetworkAddressNotALoopbackOne) {
  const std::string own = OwnNetworkAddress();
  if (own.empty()) GTEST_SKIP() << "this machine has no network address";
  StartedApp started;
  ASSERT_TRUE(started.Start());

  EXPECT_EQ(started.app.m_strHostAddress, own);
  EXPECT_NE(own.rfind("127.", 0), 0u) << own;
  EXPECT_NE(own, "::1");
  CWebShareSetting setting(started.app.m_config, started.app.m_strHostAddress, started.port);
  std::string host = own.find(':') == std::string::npos ? own : "[" + own + "]";
  EXPECT_EQ(setting.Url(), "http://" + host + ":" + std::to_string(started.port));
}

TEST(OwnAddress, ABrowserOnAnyOwnAddressIsLocalAndOtherLoopbacksAreNot) {
  StartedApp started;
  ASSERT_TRUE(started.Start());
  // Sharing is off on a new home: only local browsers get the gallery.
  EXPECT_EQ(StatusFrom("127.0.0.1", "127.0.0.1", started.port), 200);
  EXPECT_EQ(StatusFrom("127.0.0.2", "127.0.0.1", started.port), 403);
  int tried = 0;
  for (const InterfaceAddress& entry : ListInterfaceAddresses()) {
    if (entry.ipv6 || !entry.up) continue;  // the test client speaks IPv4
    ++tried;
    EXPECT_EQ(StatusFrom(entry.address, entry.address, started.port), 200) << entry.address;
  }
  EXPECT_GT(tried, 0);
}

}  // namespace
}  // namespace velto

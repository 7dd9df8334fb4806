// The port the web share dialog and the status bar give to friends, from
// the real application when the first port of the start loop is taken by
// another program: the one that listens, never the first one tried.

#include <gtest/gtest.h>

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/HomeSetup.h"
#include "app/PortLoop.h"
#include "app/VeltoApp.h"
#include "app/dialogs/WebShareSetting.h"
#include "tests/app/ServerProcess.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

// A listener of another program's on the first port of the loop that is
// free now: 91 and up, or 8091 and up where ports below 1024 are not
// permitted. Other programs may hold earlier ones.
struct HeldFirstPort {
  int fd = -1;
  int port = 0;
  HeldFirstPort() {
    const bool privileged = ProbeBindError(kFirstPort) != EACCES;
    const int first = privileged ? kFirstPort : kFirstPort + kUnprivilegedOffset;
    for (int candidate = first; candidate < first + (kLastPort - kFirstPort); ++candidate) {
      fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      int on = 1;  // an earlier server's connections may linger in TIME_WAIT
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_ANY);
      address.sin_port = htons(static_cast<unsigned short>(candidate));
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 4) == 0) {
        port = candidate;
        return;
      }
      close(fd);
      fd = -1;
    }
  }
  ~HeldFirstPort() {
    if (fd >= 0) close(fd);
  }
};

TEST(SharePort, WithTheFirstPortTakenTheAddressNamesThePortThatListens) {
  HeldFirstPort held;
  if (!held.port) GTEST_SKIP() << "no port of the loop is free";
  test::TempDir home;
  CVeltoApp app;
  StartupOptions options;
  options.home = home.Path();
  options.installSource = InstallationSource(test::ProgramDir());
  std::string error;
  ASSERT_EQ(app.InitInstance(options, error), StartupResult::Started) << error;
  EXPECT_EQ(app.ListeningPort(), 0) << "nothing listens before the start loop";

  const int listening = StartOnFirstFreePort(app);
  ASSERT_GT(listening, held.port) << "no later port of the loop was free";
  EXPECT_EQ(app.ListeningPort(), listening);
  EXPECT_EQ(app.SharePort(), listening);
  const std::string address = CWebShareSetting(app.m_config, "192.0.2.2", app.SharePort()).ViewUrl();
  EXPECT_EQ(address, "http://192.0.2.2:" + std::to_string(listening) + "/view/");

  // That address answers: the phone gallery, from this computer.
  test::RawClient client;
  ASSERT_TRUE(client.Connect(listening));
  client.Send("GET /view/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  auto response = client.ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_NE(response->body.find("<h1 class=hidden>Albums</h1>"), std::string::npos);

  // Stopped, nothing listens; the dialog still names the last port tried.
  app.StopServer();
  EXPECT_EQ(app.ListeningPort(), 0);
  EXPECT_EQ(app.SharePort(), listening);
}

}  // namespace
}  // namespace velto

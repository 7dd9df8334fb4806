// The web share switch, seen by a running server's next request.

#include <gtest/gtest.h>

#include "app/dialogs/WebShareSetting.h"
#include "platform/ConfigFile.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

using test::GalleryServer;

TEST(WebShareSetting, TheAddressIsHostAndPortWithoutATrailingSlash) {
  // Declared before config, so the folder is removed only after the object that holds a path in it
  // is gone.
  test::TempDir home;
  CConfigFile config;
  config.SetPath(home.Path("velto.conf"));
  EXPECT_EQ(CWebShareSetting(config, "192.168.1.20", 91).Url(), "http://192.168.1.20:91");
  EXPECT_EQ(CWebShareSetting(config, "127.0.0.1", 99).Url(), "http://127.0.0.1:99");
  EXPECT_EQ(CWebShareSetting(config, "fd00::2", 8091).Url(), "http://[fd00::2]:8091");
  EXPECT_EQ(CWebShareSetting(config, "192.0.2.2", 91).ViewUrl(), "http://192.0.2.2:91/view/");
}

TEST(WebShareSetting, AGuestPasswordIsKeptOnlyAsItsHashAndAnEmptyOneIsRefused) {
  test::TempDir home;
  CConfigFile config;
  config.SetPath(home.Path("velto.conf"));
  CWebShareSetting setting(config, "192.0.2.2", 91);
  EXPECT_FALSE(setting.PasswordRequiredAtOpen());
  std::string message;
  EXPECT_FALSE(setting.SetPassword("", message));
  EXPECT_EQ(message, "Please specify a valid password.");
  // A new object is asked each time, not the one that made the change, so the answer comes from
  // what was stored and not from what that object remembers.
  EXPECT_FALSE(CWebShareSetting(config, "192.0.2.2", 91).PasswordRequiredAtOpen());

  ASSERT_TRUE(setting.SetPassword("open sesame", message));
  EXPECT_TRUE(CWebShareSetting(config, "192.0.2.2", 91).PasswordRequiredAtOpen());
  // Reads the settings file itself, past all the classes. Part of the password is enough to look
  // for, as no piece of it may appear.
  EXPECT_EQ(home.ReadFile("velto.conf").find("sesame"), std::string::npos);
  ASSERT_TRUE(setting.ClearPassword());
  EXPECT_FALSE(CWebShareSetting(config, "192.0.2.2", 91).PasswordRequiredAtOpen());
}

TEST(WebShareSetting, OkSwitchesTheRunningServerAndCancelLeavesItAlone) {
  // One server runs through the whole test, and the settings work on its own config. Each change
  // must therefore show on the next request without a restart.
  GalleryServer gallery;
  gallery.Home().WriteFile("templates/style.css", "body{}");
  ASSERT_TRUE(gallery.Start());
  // Turned away, a remote browser gets the Forbidden page instead.
  auto servedToRemote = [&] {
    // Judged by the body and not the status: only the style sheet's own text counts as served. No
    // answer at all also gives false.
    auto response = gallery.Exchange("GET /style.css HTTP/1.1\r\n\r\n", GalleryServer::kRemoteAddress);
    return response && response->body == "body{}";
  };
  EXPECT_FALSE(servedToRemote()) << "not shared without a settings file";

  CWebShareSetting ticked(gallery.Config(), GalleryServer::kHostAddress, gallery.Port());
  EXPECT_FALSE(ticked.SharedAtOpen());
  // Accept is the step that stores the switch, as Ok does. Building a setting or reading
  // SharedAtOpen changes nothing, which the block after this one relies on.
  ticked.Accept(true);
  EXPECT_TRUE(servedToRemote());

  // Unticked, then closed with Escape: nothing is written.
  CWebShareSetting cancelled(gallery.Config(), GalleryServer::kHostAddress, gallery.Port());
  EXPECT_TRUE(cancelled.SharedAtOpen());
  EXPECT_TRUE(servedToRemote());

  CWebShareSetting unticked(gallery.Config(), GalleryServer::kHostAddress, gallery.Port());
  unticked.Accept(false);
  EXPECT_FALSE(servedToRemote());
  EXPECT_EQ(gallery.Config().GetString("Options", "WebShare", "-"), "0");
}

// The server lets other machines in whenever the stored value is not 0;
// the dialog must say "shared" in exactly those cases, or it would report
// "not shared" while they are being served.
TEST(WebShareSetting, AnyStoredValueButZeroIsShared) {
  GalleryServer gallery;
  gallery.Home().WriteFile("templates/style.css", "body{}");
  ASSERT_TRUE(gallery.Start());
  // Text that is not a number counts as 0, so "x" and the empty string mean not shared, while "17"
  // is as good as "1".
  struct Case {
    const char* stored;
    bool shared;
  } cases[] = {{"0", false}, {"1", true}, {"2", true}, {"17", true}, {"x", false}, {"", false}};
  for (const Case& c : cases) {
    gallery.Config().WriteString("Options", "WebShare", c.stored);
    auto remote = gallery.Exchange("GET /style.css HTTP/1.1\r\n\r\n", GalleryServer::kRemoteAddress);
    // Stops here when no answer came, because the next line reads through remote.
    ASSERT_TRUE(remote) << c.stored;
    EXPECT_EQ(remote->body == "body{}", c.shared) << "served to another machine with WebShare=" << c.stored;
    // Only the switch matters here, so the host and port need not be those of the running server.
    EXPECT_EQ(CWebShareSetting(gallery.Config(), "127.0.0.1", 91).SharedAtOpen(), c.shared)
        << "the dialog with WebShare=" << c.stored;
  }
}

}  // namespace
}  // namespace velto

// The desktop program as a whole, under a display: the real velto with its
// real server and browser, driven through its test control.

#include <QImage>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

#include "app/PortLoop.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/window/VeltoProcess.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAlbumFrameText = "window.frames['fra_1'].document.body.innerText";

// The value of one "name=value" field of a state line.
std::string Field(const std::string& state, const std::string& name) {
  std::size_t at = state.find(" " + name + "=");
  if (at == std::string::npos) return {};
  at += name.size() + 2;
  std::size_t end = name == "title" ? state.size() : state.find(' ', at);
  return state.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The ports of the loop that are free now: 91 to 99, or 8091 to 8099 when
// every one of those is refused for want of privilege.
std::set<int> FreeLoopPorts() {
  std::set<int> free;
  bool allRefused = true;
  for (int port = kFirstPort; port <= kLastPort; ++port) {
    int error = ProbeBindError(port);
    if (error == 0) free.insert(port);
    allRefused = allRefused && error == EACCES;
  }
  if (!allRefused) return free;
  for (int port = kFirstPort + kUnprivilegedOffset; port <= kLastPort + kUnprivilegedOffset; ++port) {
    if (ProbeBindError(port) == 0) free.insert(port);
  }
  return free;
}

// A listener on every interface, so the program cannot bind the port.
struct HeldPorts {
  std::vector<int> fds;
  void Hold(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;  // an earlier test's connections may linger in TIME_WAIT
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<unsigned short>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 4) == 0) {
      fds.push_back(fd);
    } else {
      close(fd);
    }
  }
  ~HeldPorts() {
    for (int fd : fds) close(fd);
  }
};

// The album index as a client from that address sees it: the index, or
// the Forbidden page that stands in for it while sharing is off.
std::string IndexFrom(int port, const std::string& address) {
  RawClient::Options options;
  options.localAddress = address;
  RawClient client(options);
  if (!client.Connect(port)) return "no connection";
  client.Send("GET /folder.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  auto response = client.ReadResponse();
  if (!response) return "no answer";
  if (response->body.find("<title>Forbidden</title>") != std::string::npos) return "Forbidden";
  return response->body.find("Sample Photos") != std::string::npos ? "index" : response->body;
}

// The colours in the middle of a window picture, where the browser view
// shows the page (the menu bar and status bar left out); a blank view has one.
std::size_t ViewColours(const std::string& file) {
  QImage image(QString::fromStdString(file));
  std::set<QRgb> colours;
  for (int y = image.height() / 10; y < image.height() * 8 / 10; y += 5) {
    for (int x = 0; x < image.width(); x += 5) colours.insert(image.pixel(x, y));
  }
  return colours.size();
}

std::string ScreenshotFolder() {
  const char* dir = std::getenv("VELTO_SCREENSHOT_DIR");
  std::string folder = dir ? dir : fs::temp_directory_path().string();
  fs::create_directories(folder);
  return folder;
}

// The browser paints some time after the page has loaded: grab until the
// view's part of the window is more than a blank page. The colours counted.
std::size_t GrabWhenPainted(VeltoProcess& velto, const std::string& shot) {
  std::size_t colours = 0;
  WaitUntil([&] {
    if (velto.Ask("grab " + shot) != "grabbed " + shot + " 1") return true;
    colours = ViewColours(shot);
    return colours > 20;
  });
  std::cout << "screenshot: " << shot << std::endl;
  return colours;
}

// Asks until the window that has the input is the one with that title.
bool WaitForModal(VeltoProcess& velto, const std::string& title) {
  bool shown = false;
  WaitUntil([&] {
    auto modal = velto.Ask("modal");
    shown = modal && *modal == "modal " + title;
    return !modal || shown;
  });
  return shown;
}

// A home laid out from the build's installation data, as a first run does.
class WindowTest : public ::testing::Test {
 protected:
  std::string Home() const { return m_dir.Path("home"); }
  std::vector<std::string> Args() const { return {"--home", Home()}; }

  // Starts velto and waits for the gallery's home page; the state line.
  std::string StartAndWaitForGallery(VeltoProcess& velto, const std::vector<std::string>& env = {}) {
    EXPECT_TRUE(velto.Start(Args(), env));
    auto loaded = velto.WaitForLine("loaded ");
    EXPECT_TRUE(loaded) << velto.Stderr();
    if (!loaded) return {};
    EXPECT_NE(loaded->find("loaded http://127.0.0.1:"), std::string::npos) << *loaded;
    return velto.Ask("state").value_or("");
  }

  void CloseAndExpectExit(VeltoProcess& velto) {
    ASSERT_TRUE(velto.Ask("close"));
    EXPECT_EQ(velto.WaitForExit(), 0) << velto.Stderr();
  }

  std::string Settings() const { return m_dir.ReadFile("home/velto.conf"); }

  TempDir m_dir;
};

TEST_F(WindowTest, StartsOnTheFirstFreePortAndShowsTheAlbumIndex) {
  std::set<int> freeBefore = FreeLoopPorts();
  ASSERT_FALSE(freeBefore.empty()) << "no port of the loop is free";
  VeltoProcess velto;
  std::string state = StartAndWaitForGallery(velto);
  int port = std::atoi(Field(state, "port").c_str());
  EXPECT_EQ(Field(state, "url"), "http://127.0.0.1:" + std::to_string(port) + "/") << state;
  // Other programs may take or free ports meanwhile: the loop only must not
  // have passed over a port that was free both before and after it ran.
  bool inLoop = (port >= kFirstPort && port <= kLastPort) ||
                (port >= kFirstPort + kUnprivilegedOffset && port <= kLastPort + kUnprivilegedOffset);
  EXPECT_TRUE(inLoop) << state;
  std::set<int> freeAfter = FreeLoopPorts();
  for (int skipped : freeBefore) {
    if (skipped >= port) break;
    EXPECT_FALSE(freeAfter.count(skipped)) << "the loop passed over the free port " << skipped;
  }
  EXPECT_EQ(Field(state, "title"), "Tessaly Digital Photo Album Manager 1.32");
  EXPECT_EQ(Field(state, "share"), "The_photo_album_not_shared");
  EXPECT_EQ(Field(state, "bitmap"), "138");
  EXPECT_EQ(Field(state, "maximized"), "0");
  // Four fifths of the screen's width, seven eighths of its height and 25
  // pixels more, centred.
  int screenWidth = 0, screenHeight = 0;
  ASSERT_EQ(std::sscanf(Field(state, "screen").c_str(), "%dx%d", &screenWidth, &screenHeight), 2) << state;
  int width = screenWidth * 4 / 5, height = screenHeight * 7 / 8 + 25;
  EXPECT_EQ(Field(state, "geometry"), std::to_string((screenWidth - width) / 2) + "," +
                                          std::to_string((screenHeight - height) / 2) + "," +
                                          std::to_string(width) + "x" + std::to_string(height));

  std::string index = velto.WaitForScript(kAlbumFrameText, "Sample Wallpapers");
  EXPECT_NE(index.find("Sample Photos"), std::string::npos) << index;
  EXPECT_NE(index.find("Sample Wallpapers"), std::string::npos) << index;

  EXPECT_GT(GrabWhenPainted(velto, ScreenshotFolder() + "/velto-album-index.png"), 20u)
      << "the album index never showed in the browser view";

  CloseAndExpectExit(velto);
}

// The sample albums' thumbnails are made ahead; the status bar counts
// them while it runs and then shows the cache's size.
TEST_F(WindowTest, TheStatusBarShowsThumbnailsMadeAheadAndTheCachesSize) {
  VeltoProcess velto;
  StartAndWaitForGallery(velto);
  const std::regex running("warming Preparing thumbnails: [0-9][0-9,]* of [0-9][0-9,]*\\|Thumbnail cache: .*");
  const std::regex done("warming \\|Thumbnail cache: [0-9.,]+ [KM]B");
  std::string shown;
  WaitUntil(
      [&] {
        shown = velto.Ask("warming").value_or("");
        if (std::regex_match(shown, done)) return true;
        EXPECT_TRUE(shown == "warming |" || std::regex_match(shown, running)) << shown;
        return false;
      },
      std::chrono::seconds(60));
  EXPECT_TRUE(std::regex_match(shown, done)) << shown;
  EXPECT_NE(shown, "warming |Thumbnail cache: 0 KB") << "the samples' thumbnails are in it";
  CloseAndExpectExit(velto);
}

TEST_F(WindowTest, MenuItemsShowTheirPromptsInTheStatusBar) {
  VeltoProcess velto;
  StartAndWaitForGallery(velto);
  EXPECT_EQ(velto.Ask("prompt"), "prompt Ready");
  const std::pair<const char*, const char*> items[] = {
      {"Digital Photo Album", "Add, modify, delete photo album"},
      {"Background Music", "Add or delete background music"},
      {"Web Share", "Share digital photos via on Web"},
      {"New Window", "Opens Internet Explorer for the document"},
      {"Contents", "Displays the table to the online documentation"},
      {"Check for Updates...", "Check for the latest version"},
      {"About velto...", "Display program information, version number and copyright"},
  };
  for (const auto& [item, prompt] : items) {
    ASSERT_EQ(velto.Ask(std::string("hover ") + item), "hover 1") << item;
    std::string shown;
    // A loaded machine may take seconds to show it.
    WaitUntil([&] {
      shown = velto.Ask("prompt").value_or("");
      return shown == std::string("prompt ") + prompt;
    });
    EXPECT_EQ(shown, std::string("prompt ") + prompt) << item;
    ASSERT_EQ(velto.Ask("unhover"), "unhover");
  }
  EXPECT_EQ(velto.Ask("prompt"), "prompt Ready") << "the idle text comes back when the menu closes";
  CloseAndExpectExit(velto);
}

TEST_F(WindowTest, WebShareLetsRemoteBrowsersInAtOnce) {
  VeltoProcess velto;
  std::string state = StartAndWaitForGallery(velto);
  int port = std::atoi(Field(state, "port").c_str());
  ASSERT_GT(port, 0) << state;
  EXPECT_EQ(IndexFrom(port, "127.0.0.2"), "Forbidden");

  ASSERT_EQ(velto.Ask("trigger Web Share"), "triggered Web Share");
  ASSERT_TRUE(WaitForModal(velto, "Web Share"));
  ASSERT_EQ(velto.Ask("check Share my photo album to Web. 1"), "check 1");
  ASSERT_EQ(velto.Ask("click Ok"), "clicked 1");

  WaitUntil([&] {
    state = velto.Ask("state").value_or("");
    return Field(state, "bitmap") == "139";
  });
  EXPECT_EQ(Field(state, "share"), "The_photo_album_is_shared") << state;
  EXPECT_EQ(Field(state, "bitmap"), "139");
  // The address other machines use, shown while shared.
  const std::string address = Field(state, "address");
  EXPECT_EQ(address.rfind("http://", 0), 0u) << state;
  EXPECT_NE(address.find(":" + std::to_string(port) + "/view/"), std::string::npos) << state;
  EXPECT_NE(Settings().find("WebShare=1"), std::string::npos) << Settings();
  EXPECT_EQ(IndexFrom(port, "127.0.0.2"), "index") << "the running server lets the remote client in";
  EXPECT_EQ(IndexFrom(port, "127.0.0.1"), "index");
  GrabWhenPainted(velto, ScreenshotFolder() + "/velto-shared.png");

  CloseAndExpectExit(velto);
}

// Other machines are let in whenever the stored switch is not 0: the
// status bar and the dialog must say "shared" then too.
TEST_F(WindowTest, AStoredWebShareOfTwoIsShownAsShared) {
  m_dir.WriteFile("home/velto.conf", "[Options]\r\nWebShare=2\r\n");
  VeltoProcess velto;
  std::string state = StartAndWaitForGallery(velto);
  int port = std::atoi(Field(state, "port").c_str());
  ASSERT_GT(port, 0) << state;
  EXPECT_EQ(IndexFrom(port, "127.0.0.2"), "index") << "the server shares";
  EXPECT_EQ(Field(state, "share"), "The_photo_album_is_shared") << state;
  EXPECT_EQ(Field(state, "bitmap"), "139");

  // The dialog opens ticked: Ok without a change keeps the album shared.
  ASSERT_EQ(velto.Ask("trigger Web Share"), "triggered Web Share");
  ASSERT_TRUE(WaitForModal(velto, "Web Share"));
  ASSERT_EQ(velto.Ask("click Ok"), "clicked 1");
  ASSERT_TRUE(WaitForModal(velto, "none"));
  EXPECT_NE(Settings().find("WebShare=1"), std::string::npos) << Settings();
  EXPECT_EQ(IndexFrom(port, "127.0.0.2"), "index");
  EXPECT_EQ(Field(velto.Ask("state").value_or(""), "share"), "The_photo_album_is_shared");

  CloseAndExpectExit(velto);
}

// The main page keeps a mark of the test's: only the album frame reloads.
TEST_F(WindowTest, AnAlbumAddedThroughTheDialogAppearsWithoutAFullReload) {
  std::string folder = m_dir.MakeDir("photos/holiday");
  m_dir.WriteFile("photos/holiday/note.txt", "a file");
  VeltoProcess velto;
  StartAndWaitForGallery(velto);
  velto.WaitForScript(kAlbumFrameText, "Sample Wallpapers");
  ASSERT_EQ(velto.Ask("js window.testMark = 'kept'; window.testMark"), "js kept");

  ASSERT_EQ(velto.Ask("trigger Digital Photo Album"), "triggered Digital Photo Album");
  ASSERT_TRUE(WaitForModal(velto, "Digital Photo Album"));
  ASSERT_EQ(velto.Ask("bar-click 0"), "bar-clicked 1");  // Add
  ASSERT_TRUE(WaitForModal(velto, "Create a Photo Album"));
  ASSERT_EQ(velto.Ask("set-text 0 " + folder), "set-text 1");
  ASSERT_EQ(velto.Ask("set-text 1 Holiday Pictures"), "set-text 1");
  ASSERT_EQ(velto.Ask("set-text 2 Two weeks by the sea"), "set-text 1");
  ASSERT_EQ(velto.Ask("click OK"), "clicked 1");
  ASSERT_TRUE(WaitForModal(velto, "Digital Photo Album"));
  ASSERT_EQ(velto.Ask("click Ok"), "clicked 1");
  ASSERT_TRUE(WaitForModal(velto, "none"));

  std::string index = velto.WaitForScript(kAlbumFrameText, "Holiday Pictures");
  EXPECT_NE(index.find("Holiday Pictures"), std::string::npos) << index;
  EXPECT_EQ(velto.Ask("js window.testMark"), "js kept") << "the main page was not reloaded";
  CloseAndExpectExit(velto);
}

// Each frame carries a mark of the test's; a reloaded frame has lost it.
TEST_F(WindowTest, OnlyTheFrameADialogChangedIsReloaded) {
  VeltoProcess velto;
  StartAndWaitForGallery(velto);
  velto.WaitForScript(kAlbumFrameText, "Sample Wallpapers");
  velto.WaitForScript("window.frames['fra_0'].document.readyState", "complete");
  const std::string marks =
      "[window.testMark, window.frames['fra_0'].testMark, window.frames['fra_1'].testMark].join('/')";
  ASSERT_EQ(velto.Ask("js window.testMark = window.frames['fra_0'].testMark = window.frames['fra_1'].testMark = "
                      "'kept'; " + marks),
            "js kept/kept/kept");

  // Opened and closed without a change: nothing reloads.
  ASSERT_EQ(velto.Ask("trigger Digital Photo Album"), "triggered Digital Photo Album");
  ASSERT_TRUE(WaitForModal(velto, "Digital Photo Album"));
  ASSERT_EQ(velto.Ask("click Ok"), "clicked 1");
  ASSERT_TRUE(WaitForModal(velto, "none"));
  ASSERT_EQ(velto.Ask("trigger Background Music"), "triggered Background Music");
  ASSERT_TRUE(WaitForModal(velto, "Background Music"));
  ASSERT_EQ(velto.Ask("click Ok"), "clicked 1");
  ASSERT_TRUE(WaitForModal(velto, "none"));
  EXPECT_EQ(velto.Ask("js " + marks), "js kept/kept/kept");

  // A changed switch reloads the music player alone.
  ASSERT_EQ(velto.Ask("trigger Background Music"), "triggered Background Music");
  ASSERT_TRUE(WaitForModal(velto, "Background Music"));
  ASSERT_EQ(velto.Ask("check Shuffle 1"), "check 1");
  ASSERT_EQ(velto.Ask("click Ok"), "clicked 1");
  ASSERT_TRUE(WaitForModal(velto, "none"));
  EXPECT_EQ(velto.WaitForScript(marks, "kept//kept"), "kept//kept");
  EXPECT_NE(Settings().find("Shuffle=1"), std::string::npos) << Settings();
  CloseAndExpectExit(velto);
}

TEST_F(WindowTest, ASecondCopySaysSoAndLeavesTheFirstAlone) {
  VeltoProcess first;
  std::string state = StartAndWaitForGallery(first);
  int port = std::atoi(Field(state, "port").c_str());

  VeltoProcess second;
  ASSERT_TRUE(second.Start(Args()));
  EXPECT_EQ(second.WaitForLine("message "), "message The application is already running.");
  EXPECT_EQ(second.WaitForExit(), 1);

  EXPECT_EQ(first.Ask("state"), state);
  EXPECT_EQ(IndexFrom(port, "127.0.0.1"), "index");
  CloseAndExpectExit(first);
}

// What one run leaves for the next: the window's state and, as a browser
// keeps them, the gallery's cookies (here the chosen theme).
TEST_F(WindowTest, ClosingMaximizedIsRememberedForTheNextStart) {
  {
    VeltoProcess velto;
    StartAndWaitForGallery(velto);
    velto.WaitForScript("window.frames['fra_1'].document.readyState", "complete");
    velto.Ask("js window.frames['fra_1'].document.cookie = 'fwcssid=4; max-age=86400; path=/'");
    CloseAndExpectExit(velto);
    EXPECT_NE(Settings().find("Window=0"), std::string::npos) << Settings();
  }
  {
    VeltoProcess velto;
    StartAndWaitForGallery(velto);
    ASSERT_EQ(velto.Ask("maximize"), "maximize");
    EXPECT_EQ(Field(velto.Ask("state").value_or(""), "maximized"), "1");
    ASSERT_EQ(velto.Ask("trigger Exit"), "triggered Exit");
    EXPECT_EQ(velto.WaitForExit(), 0) << velto.Stderr();
    EXPECT_NE(Settings().find("Window=1"), std::string::npos) << Settings();
  }
  VeltoProcess velto;
  std::string state = StartAndWaitForGallery(velto);
  EXPECT_EQ(Field(state, "maximized"), "1") << state;
  EXPECT_NE(velto.Ask("js document.cookie").value_or("").find("fwcssid=4"), std::string::npos);
  CloseAndExpectExit(velto);
}

// The status bar was drawn before the server listened; once it listens
// the address shown is the listening port's, before any dialog opens.
TEST_F(WindowTest, WithTheFirstPortTakenTheStatusBarShowsThePortThatListens) {
  HeldPorts held;
  held.Hold(kFirstPort);
  held.Hold(kFirstPort + kUnprivilegedOffset);
  if (ProbeBindError(kFirstPort) == 0 || ProbeBindError(kFirstPort + kUnprivilegedOffset) == 0)
    GTEST_SKIP() << "the loop's first port could not be held";
  m_dir.WriteFile("home/velto.conf", "[Options]\r\nWebShare=1\r\n");
  VeltoProcess velto;
  std::string state = StartAndWaitForGallery(velto);
  const int port = std::atoi(Field(state, "port").c_str());
  ASSERT_GT(port, 0) << state;
  EXPECT_NE(port, kFirstPort);
  EXPECT_NE(port, kFirstPort + kUnprivilegedOffset);
  const std::string address = Field(state, "address");
  EXPECT_EQ(address.rfind("http://", 0), 0u) << state;
  const std::string tail = ":" + std::to_string(port) + "/view/";
  ASSERT_GE(address.size(), tail.size()) << state;
  EXPECT_EQ(address.substr(address.size() - tail.size()), tail) << state;
  CloseAndExpectExit(velto);
}

TEST_F(WindowTest, WithNoFreePortTheWelcomePageIsShown) {
  HeldPorts held;
  for (int port = 91; port <= 99; ++port) held.Hold(port);
  for (int port = 8091; port <= 8099; ++port) held.Hold(port);
  for (int port : {91, 8091}) {
    int error = ProbeBindError(port);
    if (error == 0) GTEST_SKIP() << "port " << port << " could not be held";
  }
  // Shared, but no server answers: the status bar names no address.
  m_dir.WriteFile("home/velto.conf", "[Options]\r\nWebShare=1\r\n");
  VeltoProcess velto;
  ASSERT_TRUE(velto.Start(Args()));
  auto loaded = velto.WaitForLine("loaded ");
  ASSERT_TRUE(loaded) << velto.Stderr();
  EXPECT_EQ(*loaded, "loaded file://" + Home() + "/welcome.htm 1");
  std::string state = velto.Ask("state").value_or("");
  EXPECT_EQ(Field(state, "port"), "0") << state;
  EXPECT_EQ(Field(state, "share"), "The_photo_album_is_shared") << state;
  EXPECT_EQ(Field(state, "address"), "-") << state;
  CloseAndExpectExit(velto);
}

// The default browser is whatever xdg-open starts; a stand-in records it.
// The about box and the help window (by F1) come from the same window.
TEST_F(WindowTest, NewWindowUpdatesAboutAndHelp) {
  std::string opened = m_dir.Path("opened.txt");
  m_dir.WriteFile("bin/xdg-open", "#!/bin/sh\necho \"$@\" >> '" + opened + "'\n");
  fs::permissions(m_dir.Path("bin/xdg-open"), fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  std::vector<std::string> env = {"PATH=" + m_dir.Path("bin") + ":" + (path ? path : "/usr/bin:/bin"),
                                  "XDG_CURRENT_DESKTOP=", "DESKTOP_SESSION=", "BROWSER=", "DEFAULT_BROWSER="};

  VeltoProcess velto;
  std::string state = StartAndWaitForGallery(velto, env);
  // No address of the product's page by default: nothing is opened.
  ASSERT_EQ(velto.Ask("trigger Check for Updates..."), "triggered Check for Updates...");
  ASSERT_EQ(velto.Ask("trigger New Window"), "triggered New Window");
  m_dir.WriteFile("home/velto.conf", "[Options]\nUpdateUrl=https://updates.example/velto\n");
  ASSERT_EQ(velto.Ask("trigger Check for Updates..."), "triggered Check for Updates...");
  std::string lines;
  WaitUntil([&] {
    lines = m_dir.ReadFile("opened.txt");
    return std::count(lines.begin(), lines.end(), '\n') >= 2;
  });
  // The two openers run side by side: either may write first.
  std::multiset<std::string> openedUrls;
  std::istringstream split(lines);
  for (std::string line; std::getline(split, line);) openedUrls.insert(line);
  EXPECT_EQ(openedUrls, (std::multiset<std::string>{Field(state, "url"), "https://updates.example/velto"})) << lines;

  ASSERT_EQ(velto.Ask("trigger About velto..."), "triggered About velto...");
  ASSERT_TRUE(WaitForModal(velto, "About Tessaly Digital Photo Album Manager"));
  ASSERT_EQ(velto.Ask("click OK"), "clicked 1");
  ASSERT_TRUE(WaitForModal(velto, "none"));

  ASSERT_EQ(velto.Ask("key F1"), "key 1");
  std::string windows;
  WaitUntil([&] {
    windows = velto.Ask("windows").value_or("");
    return windows.find("Help") != std::string::npos;
  });
  EXPECT_EQ(windows, "windows Tessaly Digital Photo Album Manager 1.32|Tessaly Digital Photo Album Manager 1.32 Help");
  CloseAndExpectExit(velto);
}

}  // namespace
}  // namespace velto::test

// Camera raw files that make LibRaw fault, on a real velto-server: the
// thumbnails made ahead at start-up reach them with no request at all, so
// a fault in the server's own process would end it at every start. Raw
// files are read by the velto-raw helper in a child process instead; the
// server answers on, and stops cleanly.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/thumbnails/PhotoThumbnailName.h"
#include "tests/app/ServerProcess.h"
#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestRaws.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

HttpResponse Get(int port, const std::string& target) {
  RawClient client;
  if (!client.Connect(port)) return {};
  client.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  return client.ReadResponse().value_or(HttpResponse{});
}

// Waits (up to a safety limit) for the warmer's first "Thumbnails ready"
// line: by then it has been through every album.
bool WarmedOnce(ServerProcess& server) {
  return WaitUntil([&] { return server.Stdout().find("Thumbnails ready: ") != std::string::npos; },
                   std::chrono::seconds(120));
}

class DamagedRaws : public ::testing::Test {
 protected:
  void SetUp() override {
    TestImage image(320, 240, {200, 40, 40});
    ASSERT_TRUE(image.Save(m_dir.Path("preview.jpg")));
    m_good = DngBytes(64, 48, m_dir.ReadFile("preview.jpg"), 320, 240);
    m_folder = m_dir.MakeDir("raws");
    ASSERT_EQ(RunServerCommand(m_home, {"album", "list"}), 0);
    ASSERT_EQ(RunServerCommand(m_home, {"album", "add", "Raws", m_folder}), 0);
  }

  TempDir m_dir;
  std::string m_home = m_dir.Path("home");
  std::string m_folder;
  std::string m_good;
};

TEST_F(DamagedRaws, AServerWhoseAlbumHoldsThemStartsAnswersAndStopsAgainAndAgain) {
  m_dir.WriteFile("raws/good.dng", m_good);
  // The preview's JPEG read as pixels: LibRaw writes far past its buffer.
  m_dir.WriteFile("raws/damaged.dng", WithPreviewCompression(m_good, 0));
  std::vector<std::string> names = {"good.dng", "damaged.dng"};
  std::mt19937 random(20240);
  for (int copy = 0; copy < 6; ++copy) {
    std::string bytes = m_good;
    std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
    for (int flip = 0; flip < 12; ++flip) bytes[at(random)] = static_cast<char>(random());
    names.push_back("random" + std::to_string(copy) + ".dng");
    m_dir.WriteFile("raws/" + names.back(), bytes);
  }

  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--home", m_home, "--port", "0"}));
    const int port = server.WaitForServing();
    ASSERT_GT(port, 0) << server.Stderr();
    ASSERT_TRUE(WarmedOnce(server)) << server.Stdout() << server.Stderr();

    const HttpResponse listing = Get(port, "/Raws/?action=lt");
    EXPECT_EQ(listing.status, 200);
    for (const std::string& name : names) {
      EXPECT_NE(listing.body.find(name), std::string::npos) << name;
      EXPECT_EQ(Get(port, "/view/Raws/" + name + "?get=details").status, 200) << name;
    }
    // The good one keeps its thumbnail and its pixel size.
    std::vector<DirectoryEntry> entries;
    ReadDirectoryEntries(m_folder, false, entries);
    for (const DirectoryEntry& entry : entries) {
      if (entry.name != "good.dng") continue;
      const std::string thumbnail = m_home + "/thumbnail/" + PhotoThumbnailName(entry);
      EXPECT_EQ(ImageSize(thumbnail), (PixelSize{48, 36}));
      EXPECT_NE(listing.body.find("/thumbnail/" + PhotoThumbnailName(entry)), std::string::npos);
    }
    EXPECT_NE(Get(port, "/view/Raws/good.dng?get=details").body.find("<dd data-key=pixels>64 \u00d7 48</dd>"),
              std::string::npos);

    ASSERT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitForExit(), 0) << server.Stderr();
    EXPECT_EQ(server.Stderr().find("Sanitizer"), std::string::npos) << server.Stderr();
  }
}

// A raw file swapped for a FIFO: nothing opens it by name and waits for a
// writer, so its details are answered and the server's stop is not held.
TEST_F(DamagedRaws, ARawFileThatIsAFifoIsAnsweredAndTheServerStops) {
  m_dir.WriteFile("raws/good.dng", m_good);
  ASSERT_EQ(::mkfifo(m_dir.Path("raws/swapped.dng").c_str(), 0644), 0);
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--home", m_home, "--port", "0"}));
  const int port = server.WaitForServing();
  ASSERT_GT(port, 0) << server.Stderr();
  for (int ask = 0; ask < 20; ++ask) {
    const HttpResponse details = Get(port, "/view/Raws/swapped.dng?get=details");
    ASSERT_EQ(details.status, 200) << "ask " << ask;
    EXPECT_EQ(details.body.find("data-key=pixels"), std::string::npos);
  }
  EXPECT_NE(Get(port, "/view/Raws/good.dng?get=details").body.find("64 \u00d7 48"), std::string::npos);
  ASSERT_TRUE(server.Signal(SIGTERM));
  EXPECT_EQ(server.WaitForExit(), 0) << server.Stderr();
}

}  // namespace
}  // namespace velto::test

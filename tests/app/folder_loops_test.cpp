// velto-server on an album whose folders link back into themselves, two
// links to the folder itself and a loop two levels deep, beside a link to
// a folder elsewhere: the thumbnails made ahead, the search and the ZIP
// each see every photo once, the memory stays small, and SIGTERM ends it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/ServerProcess.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/RawClient.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

// A server that walked each loop until its depth bound held over a GiB;
// this one holds its libraries and four small photos.
constexpr long long kMostAnonymousBytes = 256LL << 20;
// Generous: a stop takes well under a second, a loop never ends.
constexpr int kStopMs = 60000;

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(FolderLoops, EveryWalkSeesEachPhotoOnceAndTheServerStops) {
  TempDir dir;
  const std::string home = dir.MakeDir("home");
  fs::copy(ProgramDir() + "/templates", home + "/templates", fs::copy_options::recursive);
  const std::string album = dir.MakeDir("album");
  dir.MakeDir("album/sub/deeper");
  dir.MakeDir("elsewhere");
  TestImage image(64, 48, {200, 120, 40});
  ASSERT_TRUE(image.Save(album + "/pa.jpg"));
  for (const char* copy : {"sub/pb.jpg", "sub/deeper/pc.jpg", "../elsewhere/pd.jpg"})
    fs::copy_file(album + "/pa.jpg", album + "/" + copy);
  for (const auto& [target, where] : std::vector<std::pair<std::string, std::string>>{
           {".", "l1"}, {".", "l2"}, {"../..", "sub/deeper/up"}, {dir.Path("elsewhere"), "out"}}) {
    ASSERT_EQ(::symlink(target.c_str(), (album + "/" + where).c_str()), 0) << where;
  }
  {
    ServerProcess command;
    ASSERT_TRUE(command.Start({"--home", home, "album", "add", "loops", album}));
    ASSERT_EQ(command.WaitForExit(), 0) << command.Stderr();
  }

  ServerProcess server;
  ASSERT_TRUE(server.Start({"--home", home, "--port", "0"}));
  const int port = server.WaitForServing();
  ASSERT_GT(port, 0) << server.Stderr();

  // The warmer's walk ends, and counts the four photos once each.
  std::optional<std::string> ready = server.WaitForLine("Thumbnails ready:", kStopMs);
  ASSERT_TRUE(ready) << server.Stderr();
  EXPECT_NE(ready->find(" 4 of 4 photos"), std::string::npos) << *ready;

  std::optional<HttpResponse> search = Exchange(port, "GET /view/search?q=p HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  ASSERT_TRUE(search);
  EXPECT_EQ(search->status, 200);
  EXPECT_EQ(CountOf(search->body, "class=\"tile photo\""), 4) << search->body;
  for (const char* photo : {"/view/loops/pa.jpg\"", "/view/loops/sub/pb.jpg\"", "/view/loops/sub/deeper/pc.jpg\"",
                            "/view/loops/out/pd.jpg\""}) {
    EXPECT_EQ(CountOf(search->body, std::string("href=\"") + photo), 1) << photo;
  }

  std::optional<HttpResponse> zip = Exchange(port, "GET /loops/?action=zip&all=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  ASSERT_TRUE(zip);
  ASSERT_EQ(zip->status, 200);
  const std::string archive = dir.WriteFile("loops.zip", zip->body);
  int status = 0;
  std::istringstream listed(RunCommand("unzip -Z1 '" + archive + "'", status));
  ASSERT_EQ(status, 0);
  std::vector<std::string> names;
  for (std::string line; std::getline(listed, line);) names.push_back(line);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"out/pd.jpg", "pa.jpg", "sub/deeper/pc.jpg", "sub/pb.jpg"}));

  const long long anonymous = AnonymousBytesOf(server.Pid());
  EXPECT_GT(anonymous, 0);
  EXPECT_LT(anonymous, kMostAnonymousBytes);

  ASSERT_TRUE(server.Signal(SIGTERM));
  EXPECT_EQ(server.WaitForExit(kStopMs), 0) << server.Stderr();
}

}  // namespace
}  // namespace velto::test

// The folder walk's rule on real trees with links: each folder is entered
// once whatever the paths that lead to it, links elsewhere are followed,
// the stop flag and the depth end it, and a walk kept across looks lets a
// folder that moved be entered under its new name.

#include "platform/FolderWalk.h"

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

// Every folder a walk from root enters, as the paths that entered them,
// relative to root ("" for root itself), in name order at each level.
std::vector<std::string> Entered(const std::string& root, CFolderWalk& walk, const std::string& relative = "",
                                 int depth = 0) {
  const std::string path = relative.empty() ? root : root + "/" + relative;
  if (!walk.Enter(path, depth)) return {};
  std::vector<std::string> entered{relative};
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    for (std::string& below : Entered(root, walk, relative.empty() ? name : relative + "/" + name, depth + 1))
      entered.push_back(std::move(below));
  }
  return entered;
}

void Link(const std::string& target, const std::string& at) { ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at; }

TEST(FolderWalk, EachFolderOnceWhateverLeadsBackToIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // target, where (relative to the root)
    std::vector<std::string> entered;
  };
  const Case cases[] = {
      {"two links to itself", {{".", "l1"}, {".", "l2"}}, {"", "sub", "sub/deeper"}},
      {"a loop two levels deep", {{"../..", "sub/deeper/up"}}, {"", "sub", "sub/deeper"}},
      {"a link to a sibling", {{"../sub", "sub/deeper/again"}, {"sub", "same"}}, {"", "same", "same/deeper"}},
      {"a link to a folder elsewhere, twice", {{"OUTSIDE", "out"}, {"OUTSIDE", "sub/out"}},
       {"", "out", "out/inner", "sub", "sub/deeper"}},
      {"a link to a file or nowhere", {{"file.jpg", "looks-like-a-folder"}, {"missing", "gone"}},
       {"", "sub", "sub/deeper"}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string root = dir.MakeDir("album");
    dir.MakeDir("album/sub/deeper");
    dir.WriteFile("album/file.jpg", "x");
    const std::string outside = dir.MakeDir("elsewhere/inner");
    for (const auto& [target, where] : c.links)
      Link(target == "OUTSIDE" ? dir.Path("elsewhere") : target, root + "/" + where);
    CFolderWalk walk;
    EXPECT_EQ(Entered(root, walk), c.entered) << c.name;
    EXPECT_EQ(walk.Count(), c.entered.size()) << c.name;
  }
}

TEST(FolderWalk, TheStopFlagAndTheDepthEndIt) {
  test::TempDir dir;
  std::string chain = "album";
  for (int i = 0; i < CFolderWalk::kDeepestFolder + 4; ++i) chain += "/d";
  dir.MakeDir(chain);
  CFolderWalk deep;
  EXPECT_EQ(Entered(dir.Path("album"), deep).size(), static_cast<std::size_t>(CFolderWalk::kDeepestFolder + 1));

  std::atomic<bool> stop{false};
  CFolderWalk stopped(&stop);
  EXPECT_TRUE(stopped.Enter(dir.Path("album"), 0));
  stop = true;
  EXPECT_TRUE(stopped.Stopped());
  EXPECT_FALSE(stopped.Enter(dir.Path("album/d"), 1));
}

TEST(FolderWalk, AKeptWalkEntersAFolderAgainUnderItsNewName) {
  test::TempDir dir;
  const std::string root = dir.MakeDir("album");
  dir.MakeDir("album/x");
  CFolderWalk walk;
  ASSERT_EQ(Entered(root, walk), (std::vector<std::string>{"", "x"}));
  EXPECT_FALSE(walk.Enter(root + "/x", 1)) << "entered already";
  // Renamed: the new name is looked at before the old one is dropped.
  fs::rename(root + "/x", root + "/y");
  EXPECT_TRUE(walk.Enter(root + "/y", 1));
  walk.Leave(root + "/x");
  EXPECT_FALSE(walk.Enter(root + "/y", 1)) << "leaving the old name keeps the new one";
  // Dropped and back: entered again.
  walk.Leave(root + "/y");
  EXPECT_TRUE(walk.Enter(root + "/y", 1));
  // A second way in while the first is still there stays out.
  Link("y", root + "/z");
  EXPECT_FALSE(walk.Enter(root + "/z", 1));
}

}  // namespace
}  // namespace velto

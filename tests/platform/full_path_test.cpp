#include "platform/FullPath.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace velto {
namespace {

std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(FullPathTest, ResolvesStepsLexically) {
  struct Case {
    const char* path;
    const char* full;
  } cases[] = {
      {"/", "/"},
      {"/a/./b", "/a/b"},
      {"/a/b/.", "/a/b"},
      {"/a/../b", "/b"},
      {"/..", "/"},
      {"/a/b/../../..", "/"},  // ".." never climbs above the root
      {"//a///b//", "/a/b"},
      {"/a/..b/c..", "/a/..b/c.."},  // names that only start or end with dots are names
      {"/a/.../b", "/a/.../b"},
      {"/no/such/../link", "/no/link"},  // nothing is looked up on disk
  };
  for (const Case& c : cases) EXPECT_EQ(FullPath(c.path).value_or("<none>"), c.full) << c.path;
}

TEST(FullPathTest, RelativePathsStartAtTheCurrentFolder) {
  std::string cwd = CurrentFolder();
  ASSERT_FALSE(cwd.empty());
  EXPECT_EQ(FullPath("x/../y/./z").value_or(""), FullPath(cwd + "/y/z").value_or("-"));
  EXPECT_EQ(FullPath(".").value_or(""), FullPath(cwd).value_or("-"));
  // ".." climbs out of the path given into the current folder's own steps.
  EXPECT_EQ(FullPath("../../y").value_or(""), FullPath(cwd + "/../../y").value_or("-"));
}

// A process whose current folder was removed cannot place a relative path.
TEST(FullPathTest, RelativePathsFailWithoutACurrentFolder) {
  std::string cwd = CurrentFolder();
  char gone[] = "/tmp/velto-cwd-XXXXXX";
  ASSERT_NE(mkdtemp(gone), nullptr);
  ASSERT_EQ(chdir(gone), 0);
  ASSERT_EQ(rmdir(gone), 0);
  EXPECT_FALSE(FullPath("a/b"));
  EXPECT_EQ(FullPath("/a/b").value_or(""), "/a/b");
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

// The shortcut must agree with the full form exactly, or a folder compared
// by it would hold what it should not.
TEST(FullPathTest, IsFullPathAgreesWithFullPath) {
  const char* paths[] = {"/",      "//",      "/a",   "/a/",     "/a//b", "/a/.",  "/a/..",  "/./a", "/../a",
                         "/a/.b",  "/a/b..",  "/...", "/a/b/c", "a",     "a/b",   ".",      "",     "/a/b/.."};
  for (const char* path : paths) {
    const std::optional<std::string> full = FullPath(path);
    EXPECT_EQ(IsFullPath(path), full && *full == path) << path;
  }
  EXPECT_TRUE(IsFullPath("/abcdefghi", 10));
  EXPECT_FALSE(IsFullPath("/abcdefghij", 10));
}

TEST(FullPathTest, RefusesEmptyAndOverLongResults) {
  EXPECT_FALSE(FullPath(""));
  EXPECT_EQ(FullPath("/abcdefghi", 10).value_or(""), "/abcdefghi");
  EXPECT_FALSE(FullPath("/abcdefghij", 10));
  // The limit applies to the result, not to the text given.
  EXPECT_EQ(FullPath("/abcdefghij/..", 10).value_or(""), "/");
  EXPECT_FALSE(FullPath("/" + std::string(5000, 'a')));
}

TEST(JoinPathTest, PutsExactlyOneSlashBetween) {
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a", "/b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_EQ(JoinPath("/a", ""), "/a");
}

}  // namespace
}  // namespace velto

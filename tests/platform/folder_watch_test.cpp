// Folders watched with inotify: a change to a folder's entries names that
// folder once, a sub-folder's changes only when it is watched itself, and a
// folder that goes is told and no longer watched.

#include "platform/FolderWatch.h"

#include <poll.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace velto {
namespace {

// The changes that come within a second; one step's events (a file's
// creation and its close) may come a moment apart.
FolderChanges Next(CFolderWatch& watch) {
  pollfd ready{watch.Fd(), POLLIN, 0};
  if (::poll(&ready, 1, 1000) <= 0) return {};
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return watch.Read();
}

TEST(FolderWatch, EachChangeOfAnEntryNamesItsFolderOnce) {
  test::TempDir dir;
  const std::string album = dir.MakeDir("album");
  CFolderWatch watch;
  ASSERT_TRUE(watch.IsOpen());
  ASSERT_EQ(watch.Add(album), WatchResult::Added);
  EXPECT_EQ(watch.Count(), 1u);

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"a photo written", [&] { dir.WriteFile("album/a.jpg", "x"); }},
      {"a photo renamed", [&] { std::filesystem::rename(album + "/a.jpg", album + "/b.jpg"); }},
      {"a photo's times changed", [&] {
         const utimbuf earlier{1000000000, 1000000000};
         ::utime((album + "/b.jpg").c_str(), &earlier);
       }},
      {"a photo removed", [&] { std::filesystem::remove(album + "/b.jpg"); }},
      {"a folder made", [&] { dir.MakeDir("album/inner"); }},
  };
  for (const Step& step : steps) {
    step.change();
    FolderChanges changes = Next(watch);
    EXPECT_EQ(changes.folders, std::vector<std::string>{album}) << step.what;
    EXPECT_FALSE(changes.overflowed) << step.what;
  }
  // Not watched itself: nothing.
  dir.WriteFile("album/inner/c.jpg", "x");
  EXPECT_TRUE(Next(watch).folders.empty());
}

TEST(FolderWatch, AFolderThatGoesIsToldAndNoLongerWatched) {
  test::TempDir dir;
  const std::string album = dir.MakeDir("album");
  const std::string inner = dir.MakeDir("album/inner");
  CFolderWatch watch;
  ASSERT_EQ(watch.Add(album), WatchResult::Added);
  ASSERT_EQ(watch.Add(inner), WatchResult::Added);
  std::filesystem::remove(inner);
  FolderChanges changes;
  for (int i = 0; i < 3 && watch.Watches(inner); ++i) {
    FolderChanges more = Next(watch);
    changes.folders.insert(changes.folders.end(), more.folders.begin(), more.folders.end());
  }
  EXPECT_NE(std::find(changes.folders.begin(), changes.folders.end(), album), changes.folders.end());
  EXPECT_NE(std::find(changes.folders.begin(), changes.folders.end(), inner), changes.folders.end());
  EXPECT_FALSE(watch.Watches(inner));
  EXPECT_TRUE(watch.Watches(album));
}

TEST(FolderWatch, OnlyFoldersCanBeWatched) {
  test::TempDir dir;
  CFolderWatch watch;
  EXPECT_EQ(watch.Add(dir.Path("missing")), WatchResult::Failed);
  EXPECT_EQ(watch.Add(dir.WriteFile("file.txt", "x")), WatchResult::Failed);
  EXPECT_EQ(watch.Count(), 0u);
}

}  // namespace
}  // namespace velto

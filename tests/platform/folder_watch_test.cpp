// Folders watched with inotify: a change to a folder's entries names that
// folder once, a sub-folder's changes only when it is watched itself, and a
// folder that goes is told and no longer watched.

#include "platform/FolderWatch.h"

#include <poll.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace velto {
namespace {

// The changes read once the watch has something to tell.
FolderChanges Next(CFolderWatch& watch) {
  pollfd ready{watch.Fd(), POLLIN, 0};
  if (::poll(&ready, 1, 1000) <= 0) return {};
  return watch.Read();
}

// A second watched folder whose new files mark a moment: inotify queues a
// watch's events in order, and a change's events are queued by the time
// its calls return, so every change made before a mark is read before it.
class Marks {
 public:
  Marks(test::TempDir& dir, CFolderWatch& watch) : m_dir(dir), m_watch(watch), m_folder(dir.MakeDir("marks")) {
    EXPECT_EQ(watch.Add(m_folder), WatchResult::Added);
  }
  // The changes made since the last mark, the marks' folder left out.
  FolderChanges Since() {
    m_dir.WriteFile("marks/" + std::to_string(++m_nMarks), "");
    FolderChanges changes;
    for (bool marked = false; !marked;) {
      pollfd ready{m_watch.Fd(), POLLIN, 0};
      if (::poll(&ready, 1, 10000) <= 0) {
        ADD_FAILURE() << "the mark was never told";
        break;
      }
      const FolderChanges more = m_watch.Read();
      changes.overflowed = changes.overflowed || more.overflowed;
      for (const std::string& folder : more.folders) {
        if (folder == m_folder) {
          marked = true;
        } else {
          changes.folders.push_back(folder);
        }
      }
    }
    return changes;
  }

 private:
  test::TempDir& m_dir;
  CFolderWatch& m_watch;
  const std::string m_folder;
  int m_nMarks = 0;
};

TEST(FolderWatch, EachChangeOfAnEntryNamesItsFolderOnce) {
  test::TempDir dir;
  const std::string album = dir.MakeDir("album");
  CFolderWatch watch;
  ASSERT_TRUE(watch.IsOpen());
  ASSERT_EQ(watch.Add(album), WatchResult::Added);
  EXPECT_EQ(watch.Count(), 1u);
  Marks marks(dir, watch);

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
    FolderChanges changes = marks.Since();
    EXPECT_EQ(changes.folders, std::vector<std::string>{album}) << step.what;
    EXPECT_FALSE(changes.overflowed) << step.what;
  }
  // Not watched itself: nothing.
  dir.WriteFile("album/inner/c.jpg", "x");
  EXPECT_TRUE(marks.Since().folders.empty());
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

// The watch of a few named files in a folder: every kind of change to a
// watched name counts, by this process or another, from the very next look
// on any thread; the folder's other entries do not count; a watch that can
// say nothing any more says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/FileWriteWatch.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

void Append(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
}

TEST(FileWriteWatchTest, EveryChangeOfAWatchedNameCountsAtTheNextLook) {
  test::TempDir dir;
  dir.WriteFile("data.db", "start");
  dir.WriteFile("data.db-wal", "");
  const std::string db = dir.Path("data.db");
  const std::string wal = dir.Path("data.db-wal");
  struct Case {
    const char* change;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"append to the log", [&] { Append(wal, "frame"); }},
      {"write to the file", [&] { Append(db, "page"); }},
      {"truncate the log", [&] { std::filesystem::resize_file(wal, 0); }},
      {"remove the log", [&] { std::filesystem::remove(wal); }},
      {"create the log", [&] { Append(wal, ""); }},
      {"replace the file by a rename",
       [&] {
         dir.WriteFile("data.db.new", "other");
         std::filesystem::rename(dir.Path("data.db.new"), db);
       }},
      {"rename the file away", [&] { std::filesystem::rename(db, dir.Path("data.db.old")); }},
      {"change its mode", [&] { std::filesystem::permissions(wal, std::filesystem::perms::owner_read); }},
  };
  CFileWriteWatch watch(dir.Path(), {"data.db", "data.db-wal"});
  ASSERT_TRUE(watch.IsWatching());
  std::uint64_t seen = watch.Generation();
  for (const Case& c : cases) {
    c.make();
    const std::uint64_t now = watch.Generation();
    EXPECT_GT(now, seen) << c.change;
    seen = now;
    EXPECT_EQ(watch.Generation(), seen) << c.change << ": counted once";
  }
  EXPECT_TRUE(watch.IsWatching());
}

TEST(FileWriteWatchTest, TheFoldersOtherEntriesDoNotCount) {
  test::TempDir dir;
  dir.WriteFile("data.db", "start");
  CFileWriteWatch watch(dir.Path(), {"data.db", "data.db-wal"});
  ASSERT_TRUE(watch.IsWatching());
  const std::uint64_t seen = watch.Generation();
  // Names that begin like a watched one are other files.
  for (const char* name : {"data.db-shm", "data.d", "data.db-wal2", "settings.ini"}) Append(dir.Path(name), "x");
  dir.WriteFile("sub/data.db", "a file of the same name one level down");
  Append(dir.Path("sub/data.db"), "more");
  EXPECT_EQ(watch.Generation(), seen);
  // Reading the watched file is no change.
  EXPECT_EQ(dir.ReadFile("data.db"), "start");
  EXPECT_EQ(watch.Generation(), seen);
}

TEST(FileWriteWatchTest, AWriteByAnotherProcessCountsOnceItHasEnded) {
  test::TempDir dir;
  CFileWriteWatch watch(dir.Path(), {"data.db-wal"});
  const std::uint64_t seen = watch.Generation();
  ChildLimits limits;
  limits.writesFiles = true;
  CChildGroup children;
  const ChildRun run = children.Run({"/bin/sh", "-c", "printf frame >> \"$0\"", dir.Path("data.db-wal")}, limits);
  ASSERT_EQ(run.result, ChildResult::Exited);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_GT(watch.Generation(), seen);
}

// Several threads look at once after each write, in rounds: one of them
// takes the notes while the others may find the queue just emptied. Every
// look of a round must count the round's write, which came after every
// look of the round before.
TEST(FileWriteWatchTest, EveryThreadCountsAWriteThatEndedBeforeItsLook) {
  test::TempDir dir;
  const std::string wal = dir.Path("data.db-wal");
  CFileWriteWatch watch(dir.Path(), {"data.db-wal"});
  constexpr int kThreads = 6;
  constexpr int kRounds = 200;
  std::atomic<int> round{0};
  std::atomic<int> looked{0};
  std::atomic<std::uint64_t> seen[kThreads] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 1; r <= kRounds; ++r) {
        while (round.load() < r) std::this_thread::yield();
        seen[t].store(watch.Generation());
        looked.fetch_add(1);
      }
    });
  }
  std::uint64_t before = watch.Generation();
  int stale = 0;
  for (int r = 1; r <= kRounds; ++r) {
    Append(wal, "frame");
    looked.store(0);
    round.store(r);
    while (looked.load() < kThreads) std::this_thread::yield();
    std::uint64_t highest = 0;
    for (int t = 0; t < kThreads; ++t) {
      const std::uint64_t now = seen[t].load();
      if (now <= before) ++stale;
      highest = std::max(highest, now);
    }
    before = highest;
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stale, 0);
}

TEST(FileWriteWatchTest, AFolderThatIsNotThereOrGoesAwayIsNotWatched) {
  test::TempDir dir;
  CFileWriteWatch missing(dir.Path("no-such-folder"), {"data.db"});
  EXPECT_FALSE(missing.IsWatching());
  dir.WriteFile("plain", "a file, not a folder");
  CFileWriteWatch file(dir.Path("plain"), {"data.db"});
  EXPECT_FALSE(file.IsWatching());

  const std::string folder = dir.MakeDir("home");
  CFileWriteWatch gone(folder, {"data.db"});
  ASSERT_TRUE(gone.IsWatching());
  const std::uint64_t seen = gone.Generation();
  std::filesystem::rename(folder, dir.Path("home.old"));
  // The watch follows the folder, not its name: it has lost the name.
  EXPECT_GT(gone.Generation(), seen);
  EXPECT_FALSE(gone.IsWatching());
}

}  // namespace
}  // namespace velto

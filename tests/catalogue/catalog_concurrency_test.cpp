// Several writers on one catalogue file: threads of one process, separate
// processes, and a process killed while it writes.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <latch>
#include <memory>
#include <thread>

#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

constexpr int kSafetyLimitMs = 60000;

// Reads exactly size bytes unless the writer ends first or the safety limit
// passes; returns the number of bytes read.
std::size_t ReadFully(int fd, void* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kSafetyLimitMs) <= 0) break;
    const ssize_t got = read(fd, static_cast<char*>(buffer) + done, size - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::string NumberedName(int i) { return "Album " + std::to_string(i); }

TEST_F(CatalogueTest, EightThreadsAddingOneNameGiveOneSuccess) {
  for (const bool shareOneCatalog : {false, true}) {
    SCOPED_TRACE(shareOneCatalog ? "one shared catalogue" : "a catalogue per thread");
    // Half of the threads spell the name in lower case.
    const std::string name = shareOneCatalog ? "Crowded shared" : "Crowded";
    std::string lowered = name;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<int> results(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        std::unique_ptr<CCatalog> own;
        CCatalog* used = &catalog;
        if (!shareOneCatalog) {
          own = std::make_unique<CCatalog>();
          own->PrepareDatabase(path, "");
          used = own.get();
        }
        std::string threadError;
        start.arrive_and_wait();
        results[t] = used->AddAlbum(t % 2 ? name : lowered, "/f", "", threadError);
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(std::count(results.begin(), results.end(), kCatalogOk), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), kAlbumNameTaken), kThreads - 1);
  }
  EXPECT_EQ(List().size(), 2u);
}

// Two processes add the same run of names at once; for every name exactly
// one of them must succeed and the other be told the name is taken.
TEST_F(CatalogueTest, TwoProcessesAddingTheSameNamesNeverBothSucceed) {
  constexpr int kNames = 100;
  int go[2], reports[2][2];
  ASSERT_EQ(pipe(go), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(pipe(reports[c]), 0);
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // The catalogue is made after fork: no connection crosses it.
      close(go[1]);
      char signal;
      if (read(go[0], &signal, 1) != 0) _exit(2);  // wait until the parent closes the pipe
      CCatalog own;
      own.PrepareDatabase(path, "");
      std::string childError;
      for (int i = 0; i < kNames; ++i) {
        const char result = static_cast<char>(own.AddAlbum(NumberedName(i), "/f", "", childError));
        if (write(reports[c][1], &result, 1) != 1) _exit(3);
      }
      _exit(0);
    }
    close(reports[c][1]);
  }
  close(go[0]);
  close(go[1]);  // both start now

  char results[2][kNames];
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(ReadFully(reports[c][0], results[c], kNames), static_cast<std::size_t>(kNames));
    close(reports[c][0]);
    int status = 0;
    waitpid(children[c], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (int i = 0; i < kNames; ++i) {
    const std::vector<int> pair = {results[0][i], results[1][i]};
    EXPECT_TRUE(pair == (std::vector<int>{kCatalogOk, kAlbumNameTaken}) ||
                pair == (std::vector<int>{kAlbumNameTaken, kCatalogOk}))
        << NumberedName(i) << ": " << pair[0] << " and " << pair[1];
  }
  EXPECT_EQ(List().size(), static_cast<std::size_t>(kNames));
}

// Every write the child reports as done (result 0) must be in the file after
// the child is killed without warning in the middle of its next writes.
TEST_F(CatalogueTest, KilledWriterLeavesEveryReportedRow) {
  constexpr int kReportsBeforeKill = 300;
  int reports[2];
  ASSERT_EQ(pipe(reports), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(reports[0]);
    CCatalog own;
    own.PrepareDatabase(path, "");
    std::string childError;
    for (int i = 0;; ++i) {
      if (own.AddAlbum(NumberedName(i), "/f", "", childError) != kCatalogOk) _exit(2);
      if (own.SetTag("C", "M", std::to_string(i), "tag", childError) != kCatalogOk) _exit(3);
      if (write(reports[1], &i, sizeof i) != sizeof i) _exit(4);
    }
  }
  close(reports[1]);

  int last = -1;
  for (int n = 0; n < kReportsBeforeKill; ++n) {
    if (ReadFully(reports[0], &last, sizeof last) != sizeof last) break;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(last, kReportsBeforeKill - 1) << "the writer stopped early, status " << status;
  EXPECT_TRUE(WIFSIGNALED(status));
  // Reports written before the kill are still in the pipe.
  int report;
  while (ReadFully(reports[0], &report, sizeof report) == sizeof report) last = report;
  close(reports[0]);

  CCatalog reopened;
  reopened.PrepareDatabase(path, "");
  std::vector<FolderRecord> albums;
  ASSERT_EQ(reopened.ListAlbums(albums, error), kCatalogOk) << error;
  const std::vector<std::string> names = Aliases(albums);
  ASSERT_GE(names.size(), static_cast<std::size_t>(last + 1));
  for (int i = 0; i <= last; ++i) {
    EXPECT_EQ(names[i], NumberedName(i));
    std::string tag;
    EXPECT_EQ(reopened.GetTag("C", "M", std::to_string(i), tag, error), kCatalogOk) << i;
  }
  EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace velto::test

// The kept open files: a version seen again shares the kept descriptor,
// another version opens afresh, and the cache stays bounded.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "http/OpenFileCache.h"
#include "http/ServerLimits.h"
#include "platform/FileInfo.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

class OpenFileCacheTest : public ::testing::Test {
 protected:
  COpenFileCache cache;
  TempDir dir;
};

TEST_F(OpenFileCacheTest, SameVersionSharesOneDescriptor) {
  const std::string path = dir.WriteFile("a.txt", "abc");
  CFile first;
  CFile second;
  ASSERT_TRUE(cache.Open(path, GetFileInfo(path).identity, first));
  ASSERT_TRUE(cache.Open(path, GetFileInfo(path).identity, second));
  // Both files are open here, so equal numbers can only mean one shared descriptor: two separate
  // opens never hold the same number at once.
  EXPECT_EQ(first.Fd(), second.Fd());
  EXPECT_EQ(second.Size(), 3);
  // Each reads from its own offset.
  char a[2] = {};
  char b[3] = {};
  EXPECT_EQ(first.Read(a, 2), 2);
  // With one shared offset, the two-byte read above would leave only "c" for this one.
  EXPECT_EQ(second.Read(b, 3), 3);
  EXPECT_EQ(std::string(a, 2), "ab");
  EXPECT_EQ(std::string(b, 3), "abc");
  EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(OpenFileCacheTest, AnotherVersionOpensAfresh) {
  const std::string path = dir.WriteFile("a.txt", "abc");
  const FileIdentity before = GetFileInfo(path).identity;
  CFile old;
  ASSERT_TRUE(cache.Open(path, before, old));
  dir.WriteFile("a.txt", "abcdef");
  const FileIdentity after = GetFileInfo(path).identity;
  ASSERT_FALSE(before == after);
  CFile fresh;
  ASSERT_TRUE(cache.Open(path, after, fresh));
  // old is still open, so the system cannot hand its number out again; a different number proves a
  // new open.
  EXPECT_NE(fresh.Fd(), old.Fd());
  EXPECT_EQ(fresh.Size(), 6);
  // The replaced entry's descriptor stays open for its share.
  char text[8] = {};
  EXPECT_GE(old.Read(text, 8), 0);
  // The new version took the old entry's place under the same path instead of adding a second one.
  EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(OpenFileCacheTest, BoundedAndGivenBack) {
  std::vector<std::string> paths;
  // Twice the capacity, so entries have to be pushed out however the paths spread over the shards.
  for (int i = 0; i < kOpenFileShards * kOpenFilesPerShard * 2; ++i)
    paths.push_back(dir.WriteFile("f" + std::to_string(i), "x"));
  for (const std::string& path : paths) {
    CFile file;
    ASSERT_TRUE(cache.Open(path, GetFileInfo(path).identity, file));
  }
  EXPECT_LE(cache.Count(), static_cast<std::size_t>(kOpenFileShards * kOpenFilesPerShard));
  EXPECT_GT(cache.Count(), 0u);
  EXPECT_EQ(cache.DropOlderThan(std::chrono::hours(1)), 0u);
  // Age zero covers even entries opened a moment ago, which the hour above leaves alone.
  EXPECT_GT(cache.DropOlderThan(std::chrono::steady_clock::duration::zero()), 0u);
  EXPECT_EQ(cache.Count(), 0u);
}

TEST_F(OpenFileCacheTest, MissingFileSetsErrno) {
  CFile file;
  // Cleared first, so the ENOENT below can only come from this Open.
  errno = 0;
  EXPECT_FALSE(cache.Open(dir.Path("none"), FileIdentity{}, file));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
}  // namespace velto::test

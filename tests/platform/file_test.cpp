/*
 * Checks CFile on real files in a temporary folder. Each test makes its own file, pipe or folder,
 * opens it with OpenForRead and then judges the object by its size, its reads or its open state.
 * An object that was closed, moved from or refused its path must report that it is not open.
 */
#include "platform/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <string>

#include "tests/support/TempDir.h"

namespace velto {
namespace {

TEST(FileTest, ReadsSeeksAndReportsSizeAndWriteTime) {
  test::TempDir dir;
  std::string path = dir.WriteFile("a.txt", "0123456789");
  // utimes takes the access time first and the modification time second; fixing both gives
  // WriteTime a known answer.
  timeval times[2] = {{1200000000, 0}, {1200000000, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);

  CFile file;
  ASSERT_TRUE(file.OpenForRead(path));
  EXPECT_EQ(file.Size(), 10);
  std::time_t written = 0;
  EXPECT_TRUE(file.WriteTime(written));
  EXPECT_EQ(written, 1200000000);

  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  ASSERT_TRUE(file.Seek(8));
  // From offset 8 of 10 only two bytes remain, so asking for 16 gives a short count, not a
  // failure.
  EXPECT_EQ(file.Read(buffer, 16), 2);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(file.Read(buffer, 16), 0);  // the end
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Size(), -1);
}

TEST(FileTest, SizesAndOffsetsBeyondFourGigabytes) {
  test::TempDir dir;
  std::string path = dir.WriteFile("sparse.bin", "");
  constexpr std::int64_t kFar = 5LL * 1024 * 1024 * 1024;
  ASSERT_EQ(truncate(path.c_str(), kFar + 3), 0);  // sparse: takes no space
  CFile file;
  ASSERT_TRUE(file.OpenForRead(path));
  EXPECT_EQ(file.Size(), kFar + 3);
  // An offset cut to 32 bits would turn 5 GiB into 1 GiB, and the read below would return 8 bytes
  // instead of 2.
  ASSERT_TRUE(file.Seek(kFar + 1));
  char buffer[8];
  EXPECT_EQ(file.Read(buffer, 8), 2);
}

TEST(FileTest, RefusesAnythingButARegularFile) {
  test::TempDir dir;
  std::string fifo = dir.Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  CFile file;
  // Without a writer a blocking open would never return.
  EXPECT_FALSE(file.OpenForRead(fifo));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.OpenForRead(dir.MakeDir("folder")));
  // The reason for a refusal must still be in errno when OpenForRead returns.
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(file.OpenForRead(dir.Path("missing")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(file.OpenForRead("/dev/null"));
}

TEST(FileTest, MovingHandsTheDescriptorOver) {
  test::TempDir dir;
  CFile first;
  ASSERT_TRUE(first.OpenForRead(dir.WriteFile("m.txt", "xy")));
  CFile second(std::move(first));
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(second.Size(), 2);
  CFile third;
  third = std::move(second);
  EXPECT_EQ(third.Size(), 2);
}

}  // namespace
}  // namespace velto

/*
 * Looks up real entries in a temporary folder and checks what is reported of their existence,
 * kind, hidden flag, size and times. Entries are created with plain system calls where the test
 * helper has no means, such as a pipe, a link or a file of several gigabytes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileInfo.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

TEST(FileInfoTest, ClassifiesEntriesByKindAndName) {
  test::TempDir dir;
  dir.WriteFile("photo.jpg", "12345");
  dir.WriteFile(".hidden", "x");
  dir.MakeDir("album");
  dir.MakeDir(".cache");
  // Opening a pipe for reading blocks until a writer comes, so a lookup that opened it would hang
  // the test.
  ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink(dir.Path("album").c_str(), dir.Path("link").c_str()), 0);

  struct Case {
    const char* name;
    EntryKind kind;
    bool hidden;
  } cases[] = {
      {"photo.jpg", EntryKind::kFile, false},
      {".hidden", EntryKind::kFile, true},
      {"album", EntryKind::kFolder, false},
      {"album/", EntryKind::kFolder, false},
      {".cache", EntryKind::kFolder, true},
      {"pipe", EntryKind::kOther, false},   // looked at without being opened: no writer, no hang
      {"link", EntryKind::kFolder, false},  // a link is judged by its target
  };
  for (const Case& c : cases) {
    FileInfo info = GetFileInfo(dir.Path(c.name));
    EXPECT_TRUE(info.exists) << c.name;
    EXPECT_EQ(info.kind, c.kind) << c.name;
    EXPECT_EQ(info.hidden, c.hidden) << c.name;
  }
  EXPECT_EQ(GetFileInfo(dir.Path("photo.jpg")).size, 5);
  EXPECT_TRUE(IsDirectory(dir.Path("album")));
  EXPECT_FALSE(IsDirectory(dir.Path("photo.jpg")));
  EXPECT_TRUE(FileExists(dir.Path("pipe")));
}

TEST(FileInfoTest, MissingEntriesDoNotExist) {
  test::TempDir dir;
  dir.WriteFile("file", "x");
  for (const char* name : {"missing", "file/below", ""}) {
    // The empty name is passed as an empty path; joined to the folder it could name the folder
    // itself, which exists. "file/below" fails differently from "missing", as its parent is a
    // regular file.
    FileInfo info = GetFileInfo(name[0] ? dir.Path(name) : std::string());
    EXPECT_FALSE(info.exists) << name;
    EXPECT_EQ(info.kind, EntryKind::kNone) << name;
  }
  EXPECT_FALSE(FileExists(dir.Path("missing")));
}

TEST(FileInfoTest, SizesAboveFourGigabytesAreKept) {
  test::TempDir dir;
  std::string path = dir.WriteFile("big.bin", "");
  // This is 5368709127 bytes; cut to 32 bits it would read as 1073741831, so a narrow size field
  // can't pass unnoticed.
  constexpr std::int64_t kSize = 5LL * 1024 * 1024 * 1024 + 7;
  ASSERT_EQ(truncate(path.c_str(), kSize), 0);  // sparse: takes no room
  EXPECT_EQ(GetFileInfo(path).size, kSize);
}

TEST(FileInfoTest, TimesComeFromTheFile) {
  test::TempDir dir;
  std::string path = dir.WriteFile("old.txt", "x");
  struct timespec times[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  FileInfo info = GetFileInfo(path);
  EXPECT_EQ(info.writeTime, 946684800);
  // The birth time where recorded (now, after the write time), else the write time.
  EXPECT_GE(info.creationTime, info.writeTime);
  // The upper bound allows one second beyond the current time.
  EXPECT_LE(info.creationTime, time(nullptr) + 1);
}

}  // namespace
}  // namespace velto

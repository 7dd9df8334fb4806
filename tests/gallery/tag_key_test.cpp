/*
 * Checks the keys built from a photo's address and file times: the name segment is cut from the
 * address, and MakeTagKey turns it and a FileInfo into a name checksum and two UTC time strings.
 * Fixed times pin the exact text, and a real file shows where the creation time comes from.
 */
#include "gallery/finding/TagKey.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>

#include "platform/FileInfo.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

TEST(TagKeyTest, NameSegmentIsTheLastSlashAndWhatFollows) {
  struct Case {
    const char* address;
    const char* segment;
  } cases[] = {
      {"/Trip/photo.jpg", "/photo.jpg"},
      {"/Trip/2007/beach.jpg", "/beach.jpg"},
      {"/photo.jpg", ""},  // no "/" after the first character
      {"", ""},
      {"http://host:91/Trip/photo.jpg", "/photo.jpg"},
      {"http://host", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TagNameSegment(c.address), c.segment) << c.address;
}

TEST(TagKeyTest, KeysAreTheNameChecksumAndTheTimesInUtc) {
  FileInfo entry;
  entry.writeTime = 1167652800;     // Mon, 01 Jan 2007 12:00:00 GMT
  entry.creationTime = 1167609599;  // Sun, 31 Dec 2006 23:59:59 GMT
  TagKey key = MakeTagKey(entry, "/photo.jpg");
  // The little-endian words of "/photo.jpg" sum to 0x220a9, which folds to 0x20ab; its complement
  // 0xdf54 is 57172.
  EXPECT_EQ(key.nameKey, "57172_2");
  EXPECT_EQ(key.modifyKey, "20070101120000");
  EXPECT_EQ(key.createKey, "20061231235959");
  // Only the first 250 bytes of a name count.
  std::string longName = "/" + std::string(249, 'x');
  EXPECT_EQ(MakeTagKey(entry, longName + "tail").nameKey, MakeTagKey(entry, longName).nameKey);
  EXPECT_NE(MakeTagKey(entry, longName.substr(0, 200)).nameKey, MakeTagKey(entry, longName).nameKey);
}

TEST(TagKeyTest, CreationKeyOfARealFileIsItsBirthTimeElseItsLastWrite) {
  test::TempDir dir;
  std::string path = dir.WriteFile("photo.jpg", "x");
  // utime back-dates access and write times but cannot set the birth time.
  utimbuf times{1167652800, 1167652800};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  TagKey key = MakeTagKey(GetFileInfo(path), "/photo.jpg");
  EXPECT_EQ(key.modifyKey, "20070101120000");

  struct statx st {};
  ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &st), 0);
  // Not every filesystem records a birth time; the mask tells whether stx_btime was filled in.
  if (st.stx_mask & STATX_BTIME) {
    // Made just now: the birth time is not the back-dated write time.
    EXPECT_EQ(key.createKey, TagTimeKey(static_cast<std::time_t>(st.stx_btime.tv_sec)));
    EXPECT_NE(key.createKey, key.modifyKey);
  } else {
    EXPECT_EQ(key.createKey, key.modifyKey);
  }
}

}  // namespace
}  // namespace velto

// The view's order by date taken: the EXIF date of JPEGs made here, the
// write time of files without one, and a folder's dates read once until a
// file changes.

#include "gallery/view/TakenDates.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/gallery/TestImages.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

class TakenDatesTest : public ::testing::Test {
 protected:
  // A JPEG with that date taken, or none; written at writeSeconds.
  void SavePhoto(const std::string& name, const std::string& taken, std::time_t writeSeconds) {
    TestImage image(40, 30, {10, 200, 90});
    if (!taken.empty()) image.SetExifText("ifd2-DateTimeOriginal", taken);
    ASSERT_TRUE(image.Save(m_dir.Path(name))) << name;
    SetWriteTime(name, writeSeconds);
  }
  void SetWriteTime(const std::string& name, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m_dir.Path(name).c_str(), times, 0), 0) << name;
  }
  std::vector<DirectoryEntry> Entries() const {
    std::vector<DirectoryEntry> entries;
    ReadDirectoryEntries(m_dir.Path(), false, entries);
    return entries;
  }
  static std::vector<std::string> Names(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
    return names;
  }

  TempDir m_dir;
};

// 2001-09-09 01:46:40 UTC, and a day.
constexpr std::time_t kBillion = 1000000000;
constexpr std::time_t kDay = 86400;

TEST_F(TakenDatesTest, PhotosSortByTheirExifDateAndFilesWithoutOneByTheirWriteTime) {
  // Written in the opposite order to the one they were taken in.
  SavePhoto("a.jpg", "2001:09:12 08:00:00", kBillion + 9 * kDay);
  SavePhoto("b.jpg", "2001:09:10 08:00:00", kBillion + 8 * kDay);
  SavePhoto("c.jpg", "", kBillion + 2 * kDay);        // no EXIF: taken as written, the 11th
  SavePhoto("d.jpg", "0000:00:00 00:00:00", kBillion + 5 * kDay);  // an unset camera clock: the 14th
  SavePhoto("e.jpg", "2001:09:10 08:00:00", kBillion + 7 * kDay);  // the same moment as b.jpg
  m_dir.WriteFile("notes.txt", "text");
  SetWriteTime("notes.txt", kBillion);
  m_dir.MakeDir("zz older");
  m_dir.MakeDir("aa newer");

  std::vector<DirectoryEntry> entries = Entries();
  SortByDateTaken(entries, m_dir.Path(), false);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"aa newer", "zz older", "notes.txt", "b.jpg", "e.jpg", "c.jpg",
                                                      "a.jpg", "d.jpg"}));
  SortByDateTaken(entries, m_dir.Path(), true);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"aa newer", "zz older", "d.jpg", "a.jpg", "c.jpg", "b.jpg",
                                                      "e.jpg", "notes.txt"}))
      << "newest first; folders stay first, equal dates stay in name order";
}

TEST_F(TakenDatesTest, AFolderIsReadOnceUntilAFileChanges) {
  for (int i = 0; i < 40; ++i) SavePhoto("p" + std::to_string(100 + i) + ".jpg", "2010:01:01 00:00:00", kBillion + i);
  CTakenDates dates;
  std::vector<DirectoryEntry> entries = Entries();
  const std::vector<std::int64_t> first = dates.DatesOf(m_dir.Path(), entries);
  EXPECT_EQ(dates.FilesRead(), 40u);
  EXPECT_EQ(dates.DatesOf(m_dir.Path(), entries), first);
  EXPECT_EQ(dates.FilesRead(), 40u) << "the second sort reads nothing";

  // A rewritten photo and a new one are read; the rest are remembered.
  SavePhoto("p105.jpg", "1999:12:31 23:59:59", kBillion + 500);
  SavePhoto("new.jpg", "2020:02:02 02:02:02", kBillion);
  entries = Entries();
  const std::vector<std::int64_t> again = dates.DatesOf(m_dir.Path(), entries);
  EXPECT_EQ(dates.FilesRead(), 42u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    if (name == "p105.jpg") EXPECT_EQ(again[i], 946684799) << "1999-12-31 23:59:59";
    else if (name == "new.jpg") EXPECT_EQ(again[i], 1580608922) << "2020-02-02 02:02:02";
    else EXPECT_EQ(again[i], 1262304000) << name << ": 2010-01-01";
  }
}

TEST_F(TakenDatesTest, OnlyTheMostRecentlySortedFoldersAreRemembered) {
  TempDir other;
  SavePhoto("p.jpg", "2010:01:01 00:00:00", kBillion);
  CTakenDates dates(1);
  const std::vector<DirectoryEntry> entries = Entries();
  dates.DatesOf(m_dir.Path(), entries);
  dates.DatesOf(other.Path(), {});
  dates.DatesOf(m_dir.Path(), entries);
  EXPECT_EQ(dates.FilesRead(), 2u) << "the first folder was forgotten for the second";
}

}  // namespace
}  // namespace velto::test

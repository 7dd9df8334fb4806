/*
 * Drives a sectioned key=value settings file through one object that reads and writes it by path.
 * The tests either put text on disk and read it through the object, or write through the object
 * and compare the whole file, so spacing, order and line breaks are checked along with values.
 * Reads fall back to the caller's default when the file, section or key is missing. The last tests
 * cover what the object keeps in memory: it has to follow changes made on disk, and to hold up
 * when several threads share it.
 */
#include "platform/ConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace velto {
namespace {

// Points the object at a path in a fresh folder without creating the file, so a test that writes
// nothing first sees a missing file. The folder is declared before the object, hence it is built
// first and removed last.
class ConfigFileTest : public ::testing::Test {
 protected:
  ConfigFileTest() { config.SetPath(dir.Path("velto.conf")); }
  std::string Text() const { return dir.ReadFile("velto.conf"); }

  test::TempDir dir;
  CConfigFile config;
};

TEST_F(ConfigFileTest, NoFileReadsTheCallersDefaults) {
  EXPECT_EQ(config.GetInt("Options", "Repeat", 1), 1u);
  for (const char* key : {"Album", "WebShare", "Window", "Shuffle"}) EXPECT_EQ(config.GetInt("Options", key, 0), 0u);
  EXPECT_EQ(config.GetString("Options", "Name", "none"), "none");
  // The length is that of the string last returned, defaults included: "none" gives 4.
  EXPECT_EQ(config.m_nLastLength, 4);
}

TEST_F(ConfigFileTest, IntegersAreTheLeadingDigits) {
  struct Case {
    const char* stored;
    std::uint32_t read;
  } cases[] = {
      {"1", 1}, {"2", 2}, {"1abc", 1}, {"-1", 0}, {"abc", 0}, {"", 0}, {"  7  ", 7}, {"42 0", 42}, {"4294967295", 4294967295u},
  };
  for (const Case& c : cases) {
    dir.WriteFile("velto.conf", std::string("[Options]\nWebShare=") + c.stored + "\n");
    // The default 9 must not come back in any of these cases: a key that is present but has no
    // leading digits reads as 0. Spaces before the number are skipped, a minus sign stops the
    // reading at once, and 4294967295 is the largest value 32 bits hold.
    EXPECT_EQ(config.GetInt("Options", "WebShare", 9), c.read) << c.stored;
  }
}

TEST_F(ConfigFileTest, NamesMatchWithoutRegardToCase) {
  dir.WriteFile("velto.conf", "[options]\r\nWEBSHARE=1\r\n");
  EXPECT_EQ(config.GetInt("Options", "WebShare", 0), 1u);
  ASSERT_TRUE(config.WriteInt("OPTIONS", "webshare", 0));
  EXPECT_EQ(Text(), "[options]\r\nWEBSHARE=0\r\n");  // replaced in place, spelling and line breaks kept
}

TEST_F(ConfigFileTest, FirstWriteCreatesFileAndSection) {
  ASSERT_TRUE(config.WriteInt("Options", "Shuffle", 1));
  EXPECT_EQ(Text(), "[Options]\nShuffle=1\n");
  EXPECT_EQ(config.GetInt("Options", "Shuffle", 0), 1u);
  EXPECT_EQ(config.GetInt("Options", "Repeat", 1), 1u);
}

TEST_F(ConfigFileTest, WritesLeaveEveryOtherLineUntouched) {
  // The text has traps for a careless writer: the same key in another section, indented and
  // trailing spaces around a value, a blank line closing a section, and a last line without a line
  // break.
  const std::string original =
      "; written by hand\n"
      "[Other]\n"
      "Album = 5\n"
      "\n"
      "[Options]\n"
      "  Album = 1   \n"
      "Window=0\n"
      "\n"
      "[Last]\n"
      "x=y";
  dir.WriteFile("velto.conf", original);
  ASSERT_TRUE(config.WriteInt("Options", "Album", 0));
  // Stored as the text "-1", yet read back below as 0, since reading takes only leading digits.
  // The new key lands after Window=0 and before the blank line, not after it.
  ASSERT_TRUE(config.WriteInt("Options", "Repeat", -1));
  // The file ends in "x=y" with no line break, so one has to be added first, or the result would
  // be "x=yz=two words".
  ASSERT_TRUE(config.WriteString("Last", "z", "two words"));
  ASSERT_TRUE(config.WriteString("New", "k", "v"));
  EXPECT_EQ(Text(),
            "; written by hand\n"
            "[Other]\n"
            "Album = 5\n"
            "\n"
            "[Options]\n"
            "  Album = 0   \n"
            "Window=0\n"
            "Repeat=-1\n"
            "\n"
            "[Last]\n"
            "x=y\n"
            "z=two words\n"
            "[New]\n"
            "k=v\n");
  EXPECT_EQ(config.GetInt("Other", "Album", 0), 5u);
  EXPECT_EQ(config.GetInt("Options", "Repeat", 1), 0u);
  EXPECT_EQ(config.GetString("Last", "z", ""), "two words");
}

TEST_F(ConfigFileTest, CommentsOtherSectionsAndLaterDuplicatesAreNotRead) {
  dir.WriteFile("velto.conf",
                "Album=1\n"  // before any section
                "[ Options ]\n"
                ";WebShare=1\n"
                "Shuffle=1\n"
                "Shuffle=0\n"
                "[Options2]\n"
                "Album=1\n"
                "[Options]\n"
                "Window=1\n");
  // "[ Options ]" with inner spaces still matches, and of the two Shuffle lines the first wins.
  // Album stands only before any section and in Options2, so Options has none and the default 0
  // comes back.
  EXPECT_EQ(config.GetInt("Options", "WebShare", 0), 0u);
  EXPECT_EQ(config.GetInt("Options", "Shuffle", 0), 1u);
  EXPECT_EQ(config.GetInt("Options", "Album", 0), 0u);
  EXPECT_EQ(config.GetInt("Options", "Window", 0), 0u);  // only the first section of a name counts
}

TEST_F(ConfigFileTest, StringsAreCutAt254Characters) {
  ASSERT_TRUE(config.WriteString("Options", "Long", std::string(300, 'a')));
  EXPECT_EQ(config.GetString("Options", "Long", ""), std::string(254, 'a'));
  EXPECT_EQ(config.m_nLastLength, 254);
  // The caller's default is cut as well: 260 characters come back as 254.
  EXPECT_EQ(config.GetString("Options", "Missing", std::string(260, 'd')), std::string(254, 'd'));
}

TEST_F(ConfigFileTest, RefusesTextsThatWouldBreakTheLines) {
  dir.WriteFile("velto.conf", "[Options]\nWebShare=0\n");
  // Each refused text would read back as something else: a line break would start a second entry,
  // "=" would end the key early and "]" the section name. The file must be unchanged after all
  // four refusals.
  EXPECT_FALSE(config.WriteString("Options", "WebShare", "0\nWebShare=1"));
  EXPECT_FALSE(config.WriteString("Options", "Web=Share", "1"));
  EXPECT_FALSE(config.WriteString("Opt]ions", "WebShare", "1"));
  EXPECT_FALSE(config.WriteString("Options", "", "1"));
  EXPECT_EQ(Text(), "[Options]\nWebShare=0\n");
}

TEST_F(ConfigFileTest, AWriteKeepsTheFileModeAndLeavesNoTemporaryFile) {
  dir.WriteFile("velto.conf", "[Options]\n");
  ASSERT_EQ(chmod(dir.Path("velto.conf").c_str(), 0640), 0);
  ASSERT_TRUE(config.WriteInt("Options", "Window", 1));
  struct stat st {};
  ASSERT_EQ(stat(dir.Path("velto.conf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.ReadFile("velto.conf"), "[Options]\nWindow=1\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"velto.conf"});
}

TEST_F(ConfigFileTest, AWriteIntoAMissingFolderFails) {
  // Missing parent folders are not created; the write reports failure, and a read from the same
  // path gives the default.
  config.SetPath(dir.Path("no/such/velto.conf"));
  EXPECT_FALSE(config.WriteInt("Options", "Album", 1));
  EXPECT_EQ(config.GetInt("Options", "Album", 0), 0u);
}

// The copy kept between reads must not hide a change made by another
// program, whether it rewrites the file in place or replaces it.
TEST_F(ConfigFileTest, NoticesChangesMadeByAnotherProgram) {
  std::string path = dir.WriteFile("velto.conf", "[Options]\nWebShare=0\n");
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);  // an old file is the one worth caching
  EXPECT_EQ(config.GetInt("Options", "WebShare", 0), 0u);
  // The second read may be answered from the copy kept in memory, which the next write on disk has
  // to make stale.
  EXPECT_EQ(config.GetInt("Options", "WebShare", 0), 0u);

  // Only one digit differs, so the size cannot reveal the change.
  dir.WriteFile("velto.conf", "[Options]\nWebShare=1\n");  // same size, same inode
  EXPECT_EQ(config.GetInt("Options", "WebShare", 0), 1u);

  ASSERT_EQ(unlink(path.c_str()), 0);
  // With the file gone the default 7 is returned, not the 1 read before; a stale copy would show
  // here.
  EXPECT_EQ(config.GetInt("Options", "WebShare", 7), 7u);
  dir.WriteFile("velto.conf", "[Options]\nWebShare=2\n");
  EXPECT_EQ(config.GetInt("Options", "WebShare", 0), 2u);
}

// Threads write their own keys and one shared key while others read: no read
// may see a value that was never written (a torn or empty file), and no
// write may lose another thread's key.
TEST_F(ConfigFileTest, ConcurrentReadersAndWritersSeeWholeFiles) {
  // Written before any reader starts, so a missing key can't be mistaken for a bad read.
  ASSERT_TRUE(config.WriteInt("Options", "WebShare", 0));
  constexpr int kWriters = 4;
  constexpr int kWrites = 40;
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};
  std::atomic<int> reads{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      while (!done) {
        // 99 is never written, so getting it means the read found no key, as in an empty or
        // half-written file.
        std::uint32_t value = config.GetInt("Options", "WebShare", 99);
        if (value != 0 && value != 1) ++badReads;
        ++reads;
      }
    });
  }
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kWrites; ++i) {
        config.WriteInt("Options", "WebShare", i % 2);
        // Each writer adds 40 keys to a section of its own, 160 in all. A write based on an
        // outdated copy of the file would drop a key another thread had just added.
        config.WriteInt("Writer" + std::to_string(w), "Key" + std::to_string(i), i);
      }
    });
  }
  for (std::thread& t : writers) t.join();
  // Set only after the writers are joined, so the readers keep reading as long as anything is
  // written.
  done = true;
  for (std::thread& t : readers) t.join();

  EXPECT_EQ(badReads, 0) << "of " << reads << " reads";
  // A new object has no copy in memory, so the values come from the file itself; a lost key would
  // read as 999.
  CConfigFile fresh;
  fresh.SetPath(config.Path());
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(fresh.GetInt("Writer" + std::to_string(w), "Key" + std::to_string(i), 999), static_cast<std::uint32_t>(i));
    }
  }
}

}  // namespace
}  // namespace velto

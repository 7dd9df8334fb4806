// Whole-file writes: a replacement keeps the file's mode and leaves nothing
// beside it; a new file never replaces one that is there, however many
// writers race for its name, and its temporaries are told from other names.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Gathers the bare names directly inside the folder, without descending. As a set it compares the
// same whatever order the directory is read in, and a leftover temporary shows up as one name too
// many.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(AtomicFile, AReplacementKeepsTheModeAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.WriteFile("velto.conf", "old");
  // Set explicitly, so the expected mode doesn't depend on the umask. The check below masks with
  // 07777, which covers the setuid, setgid and sticky bits as well.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(ReplaceFileAtomically(path, "new content"));
  EXPECT_EQ(dir.ReadFile("velto.conf"), "new content");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string>{"velto.conf"}));
}

TEST(AtomicFile, ANewFileNeverReplacesOneThereHoweverManyWritersRace) {
  TempDir dir;
  const std::string fresh = dir.Path("fresh.jpg");
  ASSERT_TRUE(WriteNewFile(fresh, "first"));
  // True here means only that the target exists, not that these bytes were stored; reading the
  // file back tells whose content it holds.
  ASSERT_TRUE(WriteNewFile(fresh, "second")) << "the target is there, though not with these bytes";
  EXPECT_EQ(dir.ReadFile("fresh.jpg"), "first");

  const std::string raced = dir.Path("raced.jpg");
  std::vector<std::thread> writers;
  for (int i = 0; i < 16; ++i) {
    // Writer i fills its 4096 bytes with one letter, 'a' for 0 up to 'p' for 15, so bytes mixed
    // from two writers would show.
    writers.emplace_back([&raced, i] { EXPECT_TRUE(WriteNewFile(raced, std::string(4096, 'a' + i))); });
  }
  for (std::thread& writer : writers) writer.join();
  const std::string won = dir.ReadFile("raced.jpg");
  ASSERT_EQ(won.size(), 4096u) << "one writer's bytes, whole";
  EXPECT_EQ(won, std::string(4096, won[0]));
  EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string>{"fresh.jpg", "raced.jpg"})) << "no temporary is left";

  std::string temporary;
  ASSERT_TRUE(ReserveNewFileTemporary(raced, temporary));
  // Reserving has already created the temporary on disk; the move then fails because raced.jpg is
  // taken.
  EXPECT_FALSE(MoveNewFileIntoPlace(temporary, raced));
  EXPECT_TRUE(fs::exists(temporary)) << "a temporary not moved stays for its writer to remove";
  EXPECT_EQ(dir.ReadFile("raced.jpg"), won);
}

TEST(AtomicFile, ANewFilesTemporaryNamesItsTargetAndNothingElseDoes) {
  TempDir dir;
  std::string temporary;
  ASSERT_TRUE(ReserveNewFileTemporary(dir.Path("x.jpg"), temporary));
  EXPECT_EQ(TargetOfNewFileTemporary(fs::path(temporary).filename().string()), "x.jpg");
  struct Case {
    const char* name;
    const char* target;
  };
  // The accepted form is target, dot, six letters or digits, ".part" in lower case. Five or seven
  // characters, a hyphen, a missing dot or an empty target all yield "".
  const Case cases[] = {
      {"x.jpg.Ab12Cd.part", "x.jpg"}, {"music.txt.000000.part", "music.txt"},
      {"x.jpg.Ab12C.part", ""},       {"x.jpg.Ab12Cde.part", ""},
      {"x.jpg.Ab-2Cd.part", ""},      {"x.jpgAb12Cd.part", ""},
      {"x.jpg.Ab12Cd.PART", ""},      {"x.jpg.tmp.77.1", ""},
      {".Ab12Cd.part", ""},           {"holiday.part", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TargetOfNewFileTemporary(c.name), c.target) << c.name;
}

}  // namespace
}  // namespace velto

// Deleting one album file on real files: what is removed, the code the
// classic pages carry for each outcome and the reason the view gives.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gallery/FileDeletion.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

TEST(FileDeletionTest, EachOutcomeHasTheClassicCodeAndAPlainReason) {
  TempDir dir;
  const std::string photo = dir.WriteFile("photo.jpg", "photo bytes");
  const std::string target = dir.WriteFile("target.jpg", "photo bytes");
  const std::string link = dir.Path("link.jpg");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  dir.MakeDir("folder.jpg");
  struct Case {
    std::string path;
    bool deleted;
    int code;
    const char* reason;
  };
  // The empty path counts as missing and gives 2, just as gone.jpg does. A path that runs through
  // a regular file, here target.jpg, gives 3 instead.
  const Case cases[] = {
      {photo, true, kFileDeleted, ""},
      {link, true, kFileDeleted, ""},  // the link goes, never what it points to
      {dir.Path("gone.jpg"), false, 2, "No such file or directory"},
      {"", false, 2, "No such file or directory"},
      {dir.Path("folder.jpg"), false, 5, "It is a folder, not a file"},
      {target + "/below.jpg", false, 3, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FileDeletion deletion = DeleteAlbumFile(c.path);
    EXPECT_EQ(deletion.Deleted(), c.deleted);
    // Code 5 covers more than one refusal, a folder here and a locked parent in the next test, so
    // the reason is checked as well.
    EXPECT_EQ(deletion.PageCode(), c.code);
    EXPECT_EQ(deletion.Reason(), c.reason);
  }
  EXPECT_FALSE(std::filesystem::exists(photo));
  // exists() would follow the link to target.jpg and say nothing about the link itself, so
  // is_symlink() is asked.
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.jpg")));
}

TEST(FileDeletionTest, AFileInAFolderThatMayNotChangeIsRefusedWithItsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may change any folder";
  TempDir dir;
  const std::string photo = dir.WriteFile("locked/photo.jpg", "photo bytes");
  // Removing a name needs write permission on the folder that holds it, not on the file, so mode
  // 0555 on the folder is what makes the deletion fail.
  ASSERT_EQ(::chmod(dir.Path("locked").c_str(), 0555), 0);
  // Deleted before the mode is put back, so the checks below judge the refused attempt.
  const FileDeletion deletion = DeleteAlbumFile(photo);
  ::chmod(dir.Path("locked").c_str(), 0755);
  EXPECT_FALSE(deletion.Deleted());
  EXPECT_EQ(deletion.PageCode(), 5);
  EXPECT_EQ(deletion.Reason(), "Permission denied");
  EXPECT_TRUE(std::filesystem::exists(photo));
}

}  // namespace
}  // namespace velto::test

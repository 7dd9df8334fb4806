// A database that cannot be used makes every operation return 100 with the
// error text; none of them crashes or creates a file.

#include <filesystem>

#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

// Each row of a table of broken files is set up in a fresh folder, a catalogue is pointed at it,
// and the seven operations run through one helper that gathers their results and error texts.
// Existence and content of the path are taken before the catalogue sees it and compared
// afterwards, so a silent creation or repair shows up. Two later tests keep one catalogue object
// while the file changes beneath it, which tells a connection that could not be opened from one
// that only met an engine error.
std::string ContentOf(const TempDir& dir, const std::string& path) {
  // A folder and a missing path both give an empty text, as an empty file does, so the caller has
  // to compare existence separately.
  return std::filesystem::is_regular_file(path) ? dir.ReadFile(path) : "";
}

struct BrokenFile {
  const char* what;
  void (*make)(TempDir& dir, const std::string& path);
  // Appended to the heading and compared for equality, so the closing newline belongs to it.
  const char* engineLine;  // the expected line after the heading, as a pattern
};

const BrokenFile kBrokenFiles[] = {
    {"missing, no shipped copy", [](TempDir&, const std::string&) {}, "e unable to open database file\n"},
    {"a folder", [](TempDir& dir, const std::string&) { dir.MakeDir("velto.mdb"); },
     "e unable to open database file\n"},
    {"not a database",
     [](TempDir& dir, const std::string&) { dir.WriteFile("velto.mdb", std::string(4096, 'x')); },
     "1a file is not a database\n"},
    {"empty file", [](TempDir& dir, const std::string&) { dir.WriteFile("velto.mdb", ""); },
     "1 no such table: t_folder\n"},
    {"t_folder without f_descript",
     [](TempDir&, const std::string& path) {
       Sql(path, "CREATE TABLE t_folder (f_id, f_alias, f_directory); CREATE TABLE t_tag (f_name, f_create, "
                 "f_modify, f_tag)");
     },
     "1 no such column: f_descript\n"},
    {"no t_tag",
     [](TempDir&, const std::string& path) {
       // The album operations are expected to report the missing tag table too, so the layout has
       // to be checked before an operation runs its own statement.
       Sql(path, "CREATE TABLE t_folder (f_id, f_alias, f_directory, f_descript)");
     },
     "1 no such table: t_tag\n"},
};

// Every operation once; each returns its result and error text.
std::vector<std::pair<int, std::string>> RunEveryOperation(CCatalog& catalog) {
  std::vector<std::pair<int, std::string>> outcomes;
  auto record = [&](auto operation) {
    // A fresh string for each operation, so that text left by one cannot pass for the error of the
    // next.
    std::string error;
    const int result = operation(error);
    outcomes.emplace_back(result, error);
  };
  std::vector<FolderRecord> albums;
  // A marker that differs from an empty tag: it shows that a failing GetTag leaves the caller's
  // string alone.
  std::string tag = "untouched";
  record([&](std::string& e) { return catalog.AddAlbum("Trip", "/a", "", e); });
  record([&](std::string& e) { return catalog.ModifyAlbum("sample1", "Trip", "/a", "", e); });
  record([&](std::string& e) { return catalog.DeleteAlbum("Trip", e); });
  record([&](std::string& e) { return catalog.ListAlbums(albums, e); });
  record([&](std::string& e) { return catalog.SetAlbumFolder("sample1", "/a", e); });
  record([&](std::string& e) { return catalog.SetTag("C", "M", "N", "t", e); });
  record([&](std::string& e) { return catalog.GetTag("C", "M", "N", tag, e); });
  EXPECT_TRUE(albums.empty());
  EXPECT_EQ(tag, "untouched");
  return outcomes;
}

TEST(CatalogueFailures, UnusableFileGivesDatabaseErrorFromEveryOperation) {
  for (const BrokenFile& broken : kBrokenFiles) {
    SCOPED_TRACE(broken.what);
    TempDir dir;
    const std::string path = dir.Path("velto.mdb");
    broken.make(dir, path);
    // Taken after the file is made and before PrepareDatabase, the first call that could create or
    // change it.
    const bool existedBefore = std::filesystem::exists(path);
    const std::string contentBefore = ContentOf(dir, path);

    CCatalog catalog;
    // Preparing succeeds even for these files; the failure appears only when an operation needs
    // the database.
    EXPECT_EQ(catalog.PrepareDatabase(path, dir.Path("no-shipped-copy.mdb")), kCatalogOk);
    for (const auto& [result, error] : RunEveryOperation(catalog)) {
      EXPECT_EQ(result, kDatabaseError);
      EXPECT_EQ(error, std::string("Access database error:\n\n") + broken.engineLine);
    }
    // nothing created or repaired behind the user's back
    EXPECT_EQ(std::filesystem::exists(path), existedBefore);
    EXPECT_EQ(ContentOf(dir, path), contentBefore);
  }
}

TEST(CatalogueFailures, ConnectionIsOpenedAgainOnceTheFileIsUsable) {
  TempDir dir;
  const std::string path = dir.Path("velto.mdb");
  CCatalog catalog;
  catalog.PrepareDatabase(path, dir.Path("no-shipped-copy.mdb"));
  std::string error;
  ASSERT_EQ(catalog.AddAlbum("Trip", "/a", "", error), kDatabaseError);

  // The file appears under the same object and PrepareDatabase is not called again, so the next
  // call passes only if the failed opening was not remembered.
  MakeEmptyCatalogue(path);
  EXPECT_EQ(catalog.AddAlbum("Trip", "/a", "", error), kCatalogOk) << error;
}

TEST(CatalogueFailures, EngineErrorInsideAnOperationKeepsTheConnection) {
  TempDir dir;
  const std::string path = dir.Path("velto.mdb");
  MakeEmptyCatalogue(path);
  CCatalog catalog;
  catalog.PrepareDatabase(path, dir.Path("no-shipped-copy.mdb"));
  std::string error;
  // This call opens the connection and must come before the table is dropped: a file opened
  // without t_tag fails every operation, so the last AddAlbum here can succeed only on the
  // connection already open.
  ASSERT_EQ(catalog.AddAlbum("Trip", "/a", "", error), kCatalogOk);

  Sql(path, "DROP TABLE t_tag");
  EXPECT_EQ(catalog.SetTag("C", "M", "N", "t", error), kDatabaseError);
  EXPECT_EQ(error, "Access database error:\n\n1 no such table: t_tag\n");
  // A failed step of GetTag counts as nothing found; the last failure is reported.
  std::string tag = "untouched";
  // SetTag left the very text expected next, so without clearing it a silent GetTag would pass.
  error.clear();
  EXPECT_EQ(catalog.GetTag("C", "M", "N", tag, error), kDatabaseError);
  EXPECT_EQ(error, "Access database error:\n\n1 no such table: t_tag\n");
  EXPECT_EQ(catalog.AddAlbum("Home", "/b", "", error), kCatalogOk) << error;
}

TEST(CatalogueFailures, CatalogueWithoutPreparedPathFails) {
  CCatalog catalog;
  std::string error;
  std::vector<FolderRecord> albums;
  EXPECT_EQ(catalog.ListAlbums(albums, error), kDatabaseError);
  EXPECT_EQ(error, "Access database error:\n\ne unable to open database file\n");
}

}  // namespace
}  // namespace velto::test

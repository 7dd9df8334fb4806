// Albums on a real catalogue file: names that must survive binding, the
// case-blind name check, and the rules for missing rows and shared ids.

#include <filesystem>
#include <regex>

#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

// Drives the album calls of CCatalog against a real SQLite file and checks both the returned code
// and the rows left behind. The fixture gives each test a fresh, empty catalogue. Albums go in
// through AddAlbum, or through raw Sql where a test needs rows that call would not make, such as
// two with one id. They are read back with List, which passes through the fixed-size FolderRecord,
// or with Sql, which shows the stored text uncut.
TEST_F(CatalogueTest, AwkwardNamesRoundTripAndOnlyMatchThemselves) {
  const std::vector<std::string> names = {
      "Mom's trip",  "100% \"real\"", "Straße in Köln", "日本の旅 🎌", "x'); DROP TABLE t_folder; --",
      "_under%score", "xunderYYscore"};  // the last would match the one before as a LIKE pattern
  for (const std::string& name : names) {
    ASSERT_EQ(catalog.AddAlbum(name, "/photos/" + name, "About " + name, error), kCatalogOk) << name << error;
  }

  const std::vector<FolderRecord> albums = List();
  ASSERT_EQ(Aliases(albums), names);  // in the order they were added
  // The id depends on the moment of the add, so only its shape can be checked.
  const std::regex idForm("[0-9]{10}_[0-9]{5}");
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(albums[i].f_directory, "/photos/" + names[i]);
    EXPECT_EQ(albums[i].f_descript, "About " + names[i]);
    EXPECT_TRUE(std::regex_match(albums[i].f_id, idForm)) << albums[i].f_id;
  }

  // In a LIKE pattern _ stands for one character and % for any run, so a delete by pattern would
  // take xunderYYscore too; that album must still be listed below.
  EXPECT_EQ(catalog.DeleteAlbum("_under%score", error), kCatalogOk);
  EXPECT_EQ(catalog.DeleteAlbum("Mom's trip", error), kCatalogOk);
  EXPECT_EQ(Aliases(List()), (std::vector<std::string>{"100% \"real\"", "Straße in Köln", "日本の旅 🎌",
                                                        "x'); DROP TABLE t_folder; --", "xunderYYscore"}));
}

TEST_F(CatalogueTest, NameDifferingOnlyInCaseIsTaken) {
  ASSERT_EQ(catalog.AddAlbum("Trip", "/a", "", error), kCatalogOk);
  ASSERT_EQ(catalog.AddAlbum("Home", "/b", "", error), kCatalogOk);
  // The list is in the order of adding, so index 1 is Home.
  const std::string homeId = List()[1].f_id;

  for (const char* name : {"trip", "TRIP", "tRiP"}) {
    // Cleared each round, so that the message must come from this call and not from the one
    // before.
    error.clear();
    EXPECT_EQ(catalog.AddAlbum(name, "/c", "", error), kAlbumNameTaken) << name;
    EXPECT_EQ(error, "The album name already exist.");
  }
  error.clear();
  // The clash is with Trip, another row. The refusal must cover the whole change: neither the
  // folder nor the description of Home may be written.
  EXPECT_EQ(catalog.ModifyAlbum(homeId, "TRIP", "/c", "changed", error), kAlbumNameTaken);
  EXPECT_EQ(error, "The album name already exist.");
  // An empty description is stored as empty text, so each row ends in a bare bar; a NULL would
  // show as <null>.
  EXPECT_EQ(Sql(path, "SELECT f_alias, f_directory, f_descript FROM t_folder ORDER BY rowid"),
            (std::vector<std::string>{"Trip|/a|", "Home|/b|"}));
}

TEST_F(CatalogueTest, ModifyAlbumKeepsIdAndMayKeepItsOwnName) {
  ASSERT_EQ(catalog.AddAlbum("Trip", "/a", "old", error), kCatalogOk);
  const std::string id = List()[0].f_id;

  EXPECT_EQ(catalog.ModifyAlbum(id, "Trip", "/b", "new", error), kCatalogOk) << error;
  // The name check has to leave out the album being changed, or Trip could not become TRIP because
  // it would clash with itself.
  EXPECT_EQ(catalog.ModifyAlbum(id, "TRIP", "/c", "newer", error), kCatalogOk) << error;
  EXPECT_EQ(Sql(path, "SELECT f_id, f_alias, f_directory, f_descript FROM t_folder"),
            std::vector<std::string>{id + "|TRIP|/c|newer"});
}

TEST_F(CatalogueTest, MissingRowsAreReportedAndChangeNothing) {
  ASSERT_EQ(catalog.AddAlbum("Trip", "/a", "d", error), kCatalogOk);
  // Taking rowid along means that a row deleted and inserted again would show up as a change too.
  const auto before = Sql(path, "SELECT rowid, * FROM t_folder");
  error.clear();

  EXPECT_EQ(catalog.ModifyAlbum("0101000000_00000", "Other", "/b", "e", error), kNothingFound);
  EXPECT_EQ(catalog.SetAlbumFolder("0101000000_00000", "/b", error), kNothingFound);
  EXPECT_EQ(catalog.DeleteAlbum("Unknown", error), kNoAlbumWithName);
  // A missing row is told by the return code alone; the error text stays as it was.
  EXPECT_EQ(error, "");
  EXPECT_EQ(Sql(path, "SELECT rowid, * FROM t_folder"), before);
}

TEST_F(CatalogueTest, EmptyTableListsNothing) {
  std::vector<FolderRecord> albums(3);  // stale content must go
  EXPECT_EQ(catalog.ListAlbums(albums, error), kNothingFound);
  EXPECT_TRUE(albums.empty());
  EXPECT_EQ(albums.size() * sizeof(FolderRecord), 0u);
}

TEST_F(CatalogueTest, RecordsCutLongTextsAndShowNullsAsEmpty) {
  const std::string alias31(31, 'a');
  const std::string folder300 = "/" + std::string(299, 'f');
  // 99 ASCII bytes and then a two-byte letter: it would end at byte 101.
  const std::string description = std::string(99, 'd') + "é";
  ASSERT_EQ(catalog.AddAlbum(alias31, folder300, description, error), kCatalogOk);
  Sql(path, "INSERT INTO t_folder (f_id) VALUES ('nulls')");

  const std::vector<FolderRecord> albums = List();
  ASSERT_EQ(albums.size(), 2u);
  EXPECT_EQ(std::string(albums[0].f_alias), alias31.substr(0, 30));
  EXPECT_EQ(std::string(albums[0].f_directory), folder300.substr(0, 255));
  // The é takes bytes 100 and 101. Keeping only the first of them would leave half a letter, so
  // the whole letter goes and 99 bytes remain.
  EXPECT_EQ(std::string(albums[0].f_descript), std::string(99, 'd'));
  EXPECT_STREQ(albums[1].f_id, "nulls");
  EXPECT_STREQ(albums[1].f_alias, "");
  EXPECT_STREQ(albums[1].f_directory, "");
  EXPECT_STREQ(albums[1].f_descript, "");
}

// Albums made in the same millisecond share an id: the operations by id
// work on the first of them, and a rename may not give both one name.
TEST_F(CatalogueTest, AlbumsAddedInOneBurstGetTheirOwnIds) {
  // Added faster than the clock's millisecond, the ids would repeat; editing
  // or removing one album must never touch another.
  constexpr int kAlbums = 200;
  for (int i = 0; i < kAlbums; ++i) {
    ASSERT_EQ(catalog.AddAlbum("a" + std::to_string(i), "/a", "", error), kCatalogOk) << error;
  }
  EXPECT_EQ(Sql(path, "SELECT count(DISTINCT f_id) FROM t_folder"), std::vector<std::string>{"200"});
  const std::string firstId = List()[0].f_id;
  ASSERT_EQ(catalog.ModifyAlbum(firstId, "renamed", "/b", "", error), kCatalogOk) << error;
  // Only the ModifyAlbum call uses the folder /b, so a count of 1 proves that the id reached a
  // single row.
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM t_folder WHERE f_directory = '/b'"), std::vector<std::string>{"1"});
}

TEST_F(CatalogueTest, SharedIdsActOnTheFirstAlbumOnly) {
  Sql(path, "INSERT INTO t_folder VALUES ('1217150503_00042', 'First', '/1', 'one'), "
            "('1217150503_00042', 'Second', '/2', 'two')");

  // The name belongs to the other row with the same id. Leaving out rows by id in the name check
  // would miss this clash, so the check must tell the two rows apart.
  EXPECT_EQ(catalog.ModifyAlbum("1217150503_00042", "second", "/x", "x", error), kAlbumNameTaken);
  EXPECT_EQ(catalog.ModifyAlbum("1217150503_00042", "Renamed", "/r", "r", error), kCatalogOk);
  EXPECT_EQ(catalog.SetAlbumFolder("1217150503_00042", "/moved", error), kCatalogOk);
  // The first row shows both changes in turn: /r from ModifyAlbum was replaced by /moved, while
  // its description r stayed. The second row is untouched.
  EXPECT_EQ(Sql(path, "SELECT * FROM t_folder ORDER BY rowid"),
            (std::vector<std::string>{"1217150503_00042|Renamed|/moved|r", "1217150503_00042|Second|/2|two"}));
}

TEST_F(CatalogueTest, SetAlbumFolderKeepsAnExistingEqualFolderOnly) {
  const std::string existing = dir.MakeDir("Photos");
  const std::string missing = dir.Path("Gone");
  struct Case {
    const char* what;
    std::string stored, requested, expected;
  };
  // The stored spelling wins only if that folder is on disk and differs from the request in letter
  // case at most. Photos therefore survives a request for PHOTOS, but Gone, which was never made,
  // becomes GONE.
  const Case cases[] = {
      {"exists, other letter case", existing, dir.Path("PHOTOS"), existing},
      {"missing on disk, other letter case", missing, dir.Path("GONE"), dir.Path("GONE")},
      {"exists, another folder", existing, missing, missing},
      {"nothing stored", "<null>", existing, existing},
  };
  for (const Case& c : cases) {
    Sql(path, "DELETE FROM t_folder");
    // Here <null> marks a row inserted without a folder, not one holding that text.
    Sql(path, c.stored == "<null>" ? "INSERT INTO t_folder (f_id) VALUES ('sample1')"
                                   : "INSERT INTO t_folder VALUES ('sample1', 'S', '" + c.stored + "', '')");
    // The code is kCatalogOk whether the stored folder is kept or replaced, so only the column
    // tells the two apart.
    EXPECT_EQ(catalog.SetAlbumFolder("sample1", c.requested, error), kCatalogOk) << c.what;
    EXPECT_EQ(Sql(path, "SELECT f_directory FROM t_folder"), std::vector<std::string>{c.expected}) << c.what;
  }

  // A missing folder with exactly the stored text is written again: a
  // trigger counts the updates, as the text itself cannot show it.
  Sql(path, "CREATE TABLE updates (n); CREATE TRIGGER counted AFTER UPDATE ON t_folder "
            "BEGIN INSERT INTO updates VALUES (1); END;");
  // The folder is on disk and already stored, so no UPDATE runs and the count stays 0.
  EXPECT_EQ(catalog.SetAlbumFolder("sample1", existing, error), kCatalogOk);  // stored is existing now
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM updates"), std::vector<std::string>{"0"});
  std::filesystem::remove(existing);
  // With the folder gone the same request does run an UPDATE. The trigger fires even though the
  // new text equals the old, which takes the count to 1.
  EXPECT_EQ(catalog.SetAlbumFolder("sample1", existing, error), kCatalogOk);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM updates"), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace velto::test

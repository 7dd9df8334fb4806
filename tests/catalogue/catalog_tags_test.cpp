// Tags on a real catalogue file: a photo's own row by its place, and the
// two ways GetTag looks for a row of no place whose file's times may have
// changed.

#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

TEST_F(CatalogueTest, SetTagTwiceKeepsOneRowWithTheSecondText) {
  ASSERT_EQ(catalog.SetTag("20261201101010", "20261202111111", "12345_2", "first", error), kCatalogOk) << error;
  ASSERT_EQ(catalog.SetTag("20261201101010", "20261202111111", "12345_2", "Mom's \"best\" 100%", error),
            kCatalogOk);
  EXPECT_EQ(Sql(path, "SELECT f_name, f_create, f_modify, f_tag FROM t_tag"),
            std::vector<std::string>{"12345_2|20261201101010|20261202111111|Mom's \"best\" 100%"});

  ASSERT_EQ(catalog.SetTag("20261201101010", "20261202111111", "12345_2", "", error), kCatalogOk);
  std::string tag = "untouched";
  EXPECT_EQ(catalog.GetTag("20261201101010", "20261202111111", "12345_2", tag, error), kCatalogOk);
  EXPECT_EQ(tag, "");
}

TEST_F(CatalogueTest, GetTagFindsARowOfNoPlaceUnchangedThenByOneTimeButNeverByNameAlone) {
  // Two files of the same name key, tagged in this order.
  Sql(path, "INSERT INTO t_tag (f_name, f_create, f_modify, f_tag) VALUES "
            "('00042_2', 'C1', 'M1', 'first'), ('00042_2', 'C2', 'M2', 'second'), ('00077_2', 'C1', 'M1', NULL)");
  struct Case {
    const char* create;
    const char* modify;
    const char* name;
    int result;
    const char* tag;
  };
  const Case cases[] = {
      {"C1", "M1", "00042_2", kCatalogOk, "first"},      // unchanged
      {"C2", "M2", "00042_2", kCatalogOk, "second"},     // unchanged, beats the first row by name
      {"C2", "M9", "00042_2", kCatalogOk, "second"},     // modified since tagged
      {"C9", "M2", "00042_2", kCatalogOk, "second"},     // created anew, same last write
      {"C9", "M9", "00042_2", kNothingFound, "untouched"},  // the name's checksum alone is no photo
      {"C1", "M1", "00077_2", kCatalogOk, "untouched"},  // a row without text
      {"C1", "M1", "99999_2", kNothingFound, "untouched"},
  };
  for (const Case& c : cases) {
    std::string tag = "untouched";
    EXPECT_EQ(catalog.GetTag(c.create, c.modify, c.name, tag, error), c.result) << c.create << c.modify << c.name;
    EXPECT_EQ(tag, c.tag) << c.create << " " << c.modify << " " << c.name;
  }
}

TEST_F(CatalogueTest, APlacedTagBelongsToItsPhotoAloneBesideTheRowsOfAnOlderCatalogue) {
  // Opening the older file gave it the places' columns and kept its row.
  Sql(path, "INSERT INTO t_tag (f_name, f_create, f_modify, f_tag) VALUES ('00042_2', 'C1', 'M1', 'older')");
  const TagPlace mine{"album1", "x/p.jpg"};
  ASSERT_EQ(catalog.SetTag("C2", "M2", "00042_2", mine, "mine", error), kCatalogOk) << error;
  ASSERT_EQ(catalog.SetTag("C3", "M3", "00042_2", mine, "mine again", error), kCatalogOk) << error;
  EXPECT_EQ(Sql(path, "SELECT f_name, f_create, f_modify, f_tag, ifnull(f_album, '-'), ifnull(f_path, '-') FROM t_tag "
                      "ORDER BY rowid"),
            (std::vector<std::string>{"00042_2|C1|M1|older|-|-", "00042_2|C3|M3|mine again|album1|x/p.jpg"}));

  struct Case {
    TagPlace place;
    const char* create;
    const char* modify;
    int result;
    const char* tag;
  };
  const Case cases[] = {
      {mine, "C9", "M9", kCatalogOk, "mine again"},                 // its own, whatever its times
      {{"ALBUM1", "x/p.jpg"}, "C9", "M9", kCatalogOk, "mine again"},  // album keys ignore case
      {{"album1", "X/p.jpg"}, "C3", "M3", kNothingFound, "untouched"},  // paths keep theirs
      {{"album2", "x/p.jpg"}, "C3", "M3", kNothingFound, "untouched"},  // same keys, another photo
      {{"album2", "y/p.jpg"}, "C1", "M9", kCatalogOk, "older"},       // an older row by its keys
      {{}, "C3", "M3", kNothingFound, "untouched"},                   // no place finds no placed row
  };
  for (const Case& c : cases) {
    std::string tag = "untouched";
    EXPECT_EQ(catalog.GetTag(c.create, c.modify, "00042_2", c.place, tag, error), c.result)
        << c.place.album << "/" << c.place.path << " " << c.create;
    EXPECT_EQ(tag, c.tag) << c.place.album << "/" << c.place.path << " " << c.create;
  }
}

}  // namespace
}  // namespace velto::test

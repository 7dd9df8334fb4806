// Tags on a real catalogue file: one row per file and times, and the three
// ways GetTag looks for a file whose times may have changed.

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

TEST_F(CatalogueTest, GetTagFindsTheFileUnchangedThenByOneTimeThenByName) {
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
      {"C9", "M9", "00042_2", kCatalogOk, "first"},      // name alone: the first row
      {"C1", "M1", "00077_2", kCatalogOk, "untouched"},  // a row without text
      {"C1", "M1", "99999_2", kNothingFound, "untouched"},
  };
  for (const Case& c : cases) {
    std::string tag = "untouched";
    EXPECT_EQ(catalog.GetTag(c.create, c.modify, c.name, tag, error), c.result) << c.create << c.modify << c.name;
    EXPECT_EQ(tag, c.tag) << c.create << " " << c.modify << " " << c.name;
  }
}

}  // namespace
}  // namespace velto::test

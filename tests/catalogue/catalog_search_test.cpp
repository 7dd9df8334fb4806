// The tag search on a real catalogue file: words found at the start of a
// tag's words without regard to case or accents, the index kept in step
// with every write, and a catalogue made before the index gets one.

#include <algorithm>

#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

std::vector<std::string> Found(CCatalog& catalog, const std::string& text) {
  std::vector<TagRow> rows;
  std::string error;
  const int result = catalog.SearchTags(text, 50, rows, error);
  EXPECT_TRUE(result == kCatalogOk || result == kNothingFound) << error;
  std::vector<std::string> keys;
  for (const TagRow& row : rows) keys.push_back(row.nameKey + "|" + row.createKey + "|" + row.modifyKey + "|" + row.tag);
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST_F(CatalogueTest, SearchFindsWordsWithoutRegardToCaseOrAccents) {
  ASSERT_EQ(catalog.SetTag("C1", "M1", "00001_2", "Café on the Côte d'Azur", error), kCatalogOk) << error;
  ASSERT_EQ(catalog.SetTag("C2", "M2", "00002_2", "CAFETERIA at work", error), kCatalogOk) << error;
  ASSERT_EQ(catalog.SetTag("C3", "M3", "00003_2", "Straße \"quoted\" AND OR NOT", error), kCatalogOk) << error;
  const std::string cafe = "00001_2|C1|M1|Café on the Côte d'Azur";
  const std::string cafeteria = "00002_2|C2|M2|CAFETERIA at work";
  const std::string strasse = "00003_2|C3|M3|Straße \"quoted\" AND OR NOT";
  struct Case {
    std::string text;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"cafe", {cafe, cafeteria}},       // the start of a word, any case, no accent
      {"CAFÉ", {cafe, cafeteria}},
      {"cote azur", {cafe}},             // every word must be found
      {"cote work", {}},
      {"afe", {}},                       // inside a word is the name search's part
      {"\"quoted\"", {strasse}},         // quotes and operators are words like any other
      {"and or not", {strasse}},
      {"straße", {strasse}},
      {"   ", {}},
      {"\"", {}},
      {"*", {}},
      {std::string("cafe\0cote", 9), {}},  // a zero byte is no syntax: nothing found, no error
      {std::string("\0", 1), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(catalog, c.text), c.found) << c.text;
}

TEST_F(CatalogueTest, SearchFollowsRetaggingAndRowsWrittenByOthers) {
  ASSERT_EQ(catalog.SetTag("C1", "M1", "00001_2", "harbour at dawn", error), kCatalogOk) << error;
  ASSERT_EQ(catalog.SetTag("C1", "M1", "00001_2", "mountain lake", error), kCatalogOk) << error;
  EXPECT_EQ(Found(catalog, "harbour"), std::vector<std::string>{});
  EXPECT_EQ(Found(catalog, "lake"), std::vector<std::string>{"00001_2|C1|M1|mountain lake"});
  // Another program writing the same file goes through the triggers too.
  Sql(path, "INSERT INTO t_tag (f_name, f_create, f_modify, f_tag) VALUES ('00009_2', 'C9', 'M9', 'Lakeside')");
  EXPECT_EQ(Found(catalog, "lake").size(), 2u);
  Sql(path, "DELETE FROM t_tag WHERE f_name = '00001_2'");
  EXPECT_EQ(Found(catalog, "lake"), std::vector<std::string>{"00009_2|C9|M9|Lakeside"});
}

TEST(CatalogueSearchIndex, AnOlderCatalogueGetsTheIndexFilledOnOpen) {
  TempDir dir;
  const std::string path = dir.Path("velto.mdb");
  MakeEmptyCatalogue(path);
  Sql(path, "INSERT INTO t_tag (f_name, f_create, f_modify, f_tag) VALUES "
            "('00001_2', 'C1', 'M1', 'Éclair'), ('00002_2', 'C2', 'M2', NULL)");
  ASSERT_TRUE(Sql(path, "SELECT name FROM sqlite_master WHERE name = 't_tag_search'").empty());
  {
    CCatalog catalog;
    catalog.PrepareDatabase(path, dir.Path("none.mdb"));
    EXPECT_EQ(Found(catalog, "eclair"), std::vector<std::string>{"00001_2|C1|M1|Éclair"});
  }
  // The tables of the file stay as they were; the index is made once.
  CCatalog again;
  again.PrepareDatabase(path, dir.Path("none.mdb"));
  EXPECT_EQ(Found(again, "ECLAIR").size(), 1u);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM sqlite_master WHERE name LIKE 't_tag_search%' AND type = 'trigger'"),
            std::vector<std::string>{"3"});
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM t_tag"), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace velto::test

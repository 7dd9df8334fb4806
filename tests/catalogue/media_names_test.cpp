// The search's names in the media index, on a real catalogue file: a part
// of a folded name is found whether the trigram index can take the word or
// not, the rows follow their folder's writes and drops, a tag's place and
// name key find their photos, and an index written before the names is
// emptied so that it is written again whole.

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/MediaIndex.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

// The catalogue stores the folded form it is given; the search folds alike.
MediaRow Named(const std::string& name, const std::string& folded, std::uint64_t writeTime = 1) {
  MediaRow row;
  row.name = name;
  row.size = 100;
  row.writeTime = writeTime;
  row.birthSeconds = 7;
  row.nameKey = "k_" + folded.substr(0, 1);
  row.folded = folded;
  return row;
}

std::vector<std::string> PathsOf(const std::vector<NamedPhoto>& photos) {
  std::vector<std::string> paths;
  for (const NamedPhoto& photo : photos) paths.push_back(photo.album + ":" + photo.path);
  return paths;
}

class MediaNamesTest : public CatalogueTest {
 protected:
  void Write(const MediaFolder& folder, const std::vector<MediaRow>& rows, std::vector<std::string> subfolders = {}) {
    std::vector<std::string> keep;
    for (const MediaRow& row : rows) keep.push_back(row.name);
    ASSERT_EQ(index.WriteFolder(folder, rows, keep, subfolders), kCatalogOk) << folder.folder;
  }
  std::vector<std::string> Find(const std::vector<std::string>& words, std::size_t limit = 10) {
    std::vector<NamedPhoto> found;
    EXPECT_EQ(index.FindNames(words, limit, found), kCatalogOk);
    return PathsOf(found);
  }

  CMediaIndex index{catalog};
};

TEST_F(MediaNamesTest, APartOfANameIsFoundLongOrShortInTheOrderTheRowsWereWritten) {
  MediaRow clip = Named("elan.mov", "");  // a video: no name to search
  clip.kind = MediaKind::Video;
  Write({"a1", ""}, {Named("Élan Vital.jpg", "elan vital.jpg"), clip});
  Write({"a1", "sub"}, {Named("beach_ELAN.png", "beach_elan.png"), Named("say \"hi\".jpg", "say \"hi\".jpg")});
  Write({"a2", ""}, {Named("aXa.jpg", "axa.jpg"), Named("aaa.jpg", "aaa.jpg")});
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {{"elan"}, {"a1:Élan Vital.jpg", "a1:sub/beach_ELAN.png"}},
      {{"vital", "elan"}, {"a1:Élan Vital.jpg"}},  // every word, in any order
      {{"elan", "png"}, {"a1:sub/beach_ELAN.png"}},
      {{"elan", "gif"}, {}},
      {{"an", "vi"}, {"a1:Élan Vital.jpg"}},  // too short for the trigram index: every name scanned
      {{"a"}, {"a1:Élan Vital.jpg", "a1:sub/beach_ELAN.png", "a1:sub/say \"hi\".jpg", "a2:aXa.jpg", "a2:aaa.jpg"}},
      {{"x", "jpg"}, {"a2:aXa.jpg"}},  // a short word among the trigram index's hits
      {{"\"hi\""}, {"a1:sub/say \"hi\".jpg"}},
      {{"hi\" OR \"a"}, {}},  // quotes are a part of the word, never the query's
      {{"sub/"}, {}},         // names only, not their folders
      {{"mov"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.words), c.found) << c.words[0];
  EXPECT_EQ(Find({"jpg"}, 2), (std::vector<std::string>{"a1:Élan Vital.jpg", "a1:sub/say \"hi\".jpg"}));
  EXPECT_EQ(Find({"a"}, 1), std::vector<std::string>{"a1:Élan Vital.jpg"});
}

TEST_F(MediaNamesTest, TheNamesFollowRewritesRemovalsAndDroppedTrees) {
  Write({"a1", ""}, {}, {"2022", "2022 copy"});
  Write({"a1", "2022"}, {Named("one.jpg", "one.jpg"), Named("two.jpg", "two.jpg")}, {"07"});
  Write({"a1", "2022/07"}, {Named("deep.jpg", "deep.jpg")});
  Write({"a1", "2022 copy"}, {Named("one.jpg", "one.jpg")});
  // A rewrite replaces the name's row; a file left out of keep loses it.
  ASSERT_EQ(index.WriteFolder({"a1", "2022"}, {Named("one.jpg", "one.jpg", 2)}, {"one.jpg"}, {"07"}), kCatalogOk);
  EXPECT_EQ(Find({"one"}), (std::vector<std::string>{"a1:2022 copy/one.jpg", "a1:2022/one.jpg"}));
  EXPECT_TRUE(Find({"two"}).empty());
  EXPECT_EQ(Sql(path, "SELECT f_write FROM t_media_name WHERE f_path = '2022/one.jpg'"), std::vector<std::string>{"2"});
  // A sub-folder no longer named takes its names along; one beside it stays.
  ASSERT_EQ(index.WriteFolder({"a1", "2022"}, {}, {"one.jpg"}, {}), kCatalogOk);
  EXPECT_TRUE(Find({"deep"}).empty());
  ASSERT_EQ(index.DropFolder({"A1", "2022"}), kCatalogOk);  // the album's key in any case
  EXPECT_EQ(Find({"one"}), std::vector<std::string>{"a1:2022 copy/one.jpg"});
  // The trigram index holds only what the rows hold.
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM t_media_fold WHERE t_media_fold MATCH '\"one\"'"),
            std::vector<std::string>{"1"});
  ASSERT_EQ(index.DropFolder({"a1", ""}), kCatalogOk);
  EXPECT_TRUE(Find({"jpg"}).empty());
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM t_media_name"), std::vector<std::string>{"0"});
}

TEST_F(MediaNamesTest, APlaceFindsItsPhotoAndANameKeyEveryPhotoOfIt) {
  Write({"a1", "x"}, {Named("cat.jpg", "cat.jpg", 40), Named("cow.jpg", "cow.jpg")});
  Write({"a2", ""}, {Named("cap.jpg", "cap.jpg")});
  std::vector<NamedPhoto> found;
  ASSERT_EQ(index.NamedAt("A1", "x/cat.jpg", found), kCatalogOk);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].birthSeconds, 7);
  EXPECT_EQ(found[0].writeTime, 40u);
  found.clear();
  ASSERT_EQ(index.NamedAt("a1", "x/CAT.jpg", found), kCatalogOk);  // a path is exact
  EXPECT_TRUE(found.empty());
  ASSERT_EQ(index.NamedByKey("k_c", found), kCatalogOk);
  EXPECT_EQ(PathsOf(found), (std::vector<std::string>{"a1:x/cat.jpg", "a1:x/cow.jpg", "a2:cap.jpg"}));
}

TEST_F(MediaNamesTest, AnIndexWrittenBeforeTheNamesIsWrittenAgainAndKeepsItsTags) {
  Sql(path, "INSERT INTO t_tag (f_name, f_create, f_modify, f_tag) VALUES ('00042_2', 'C1', 'M1', 'older')");
  // The index as it was before it held names.
  {
    CMediaIndex older{catalog};
    std::vector<MediaRow> rows;
    older.FolderRows({"a1", ""}, rows);
  }
  Sql(path,
      "DROP TRIGGER t_media_fold_insert; DROP TRIGGER t_media_fold_delete; DROP TABLE t_media_fold; "
      "DROP TABLE t_media_name;"
      "INSERT INTO t_media (f_album, f_path, f_folder, f_size, f_write, f_kind, f_taken) "
      "VALUES ('a1', 'old.jpg', '', 1, 1, 1, 0);"
      "INSERT INTO t_media_folder (f_album, f_folder) VALUES ('a1', '')");
  std::vector<MediaRow> rows;
  EXPECT_EQ(index.FolderRows({"a1", ""}, rows), kNothingFound) << "the folder is to be written again";
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM t_media"), std::vector<std::string>{"0"});
  Write({"a1", ""}, {Named("old.jpg", "old.jpg")});
  EXPECT_EQ(Find({"old"}), std::vector<std::string>{"a1:old.jpg"});
  std::string tag;
  EXPECT_EQ(catalog.GetTag("C1", "M1", "00042_2", tag, error), kCatalogOk) << error;
  EXPECT_EQ(tag, "older");
  // Opened again, the upgraded file empties nothing.
  CMediaIndex again{catalog};
  EXPECT_EQ(again.FolderRows({"a1", ""}, rows), kCatalogOk);
  EXPECT_EQ(rows.size(), 1u);
}

}  // namespace
}  // namespace velto::test

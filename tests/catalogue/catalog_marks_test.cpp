// Favourites and chosen covers on a real catalogue file: kept by the photo's
// place, over a reopening of the file, and added to an older catalogue
// without touching its rows.

#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

// Writes marks through one CCatalog and reads them back, the favourites through a second one
// opened on the same file. A favourite is keyed by album and photo path, a cover by album and
// folder, and in both the album matches in any case. Setting a mark again leaves one, and false or
// an empty photo takes it back.
TEST_F(CatalogueTest, FavouritesAreKeptByPlaceAndOverAReopening) {
  const TagPlace beach{"album1", "2024/beach.jpg"};
  const TagPlace other{"album2", "2024/beach.jpg"};
  ASSERT_EQ(catalog.SetFavourite(beach, true, error), kCatalogOk) << error;
  ASSERT_EQ(catalog.SetFavourite(beach, true, error), kCatalogOk) << "marked twice is one mark";
  ASSERT_EQ(catalog.SetFavourite({"album1", "sea.jpg"}, true, error), kCatalogOk);
  EXPECT_EQ(catalog.SetFavourite({"album1", ""}, true, error), kNothingFound) << "no photo, no mark";

  CCatalog reopened;
  reopened.PrepareDatabase(path, path);
  struct Case {
    TagPlace place;
    bool favourite;
  };
  for (const Case& c : {Case{beach, true}, Case{{"ALBUM1", "2024/beach.jpg"}, true}, Case{other, false},
                        Case{{"album1", "2024/Beach.jpg"}, false}}) {
    // Starts as the opposite of the expected answer, so a call that returns kCatalogOk without
    // writing its result fails the next check.
    bool favourite = !c.favourite;
    EXPECT_EQ(reopened.IsFavourite(c.place, favourite, error), kCatalogOk) << error;
    EXPECT_EQ(favourite, c.favourite) << c.place.album << "/" << c.place.path;
  }
  std::vector<TagPlace> places;
  ASSERT_EQ(reopened.ListFavourites(10, places, error), kCatalogOk);
  EXPECT_EQ(places.size(), 2u);

  ASSERT_EQ(reopened.SetFavourite(beach, false, error), kCatalogOk);
  bool favourite = true;
  EXPECT_EQ(reopened.IsFavourite(beach, favourite, error), kCatalogOk);
  EXPECT_FALSE(favourite);
  ASSERT_EQ(reopened.ListFavourites(10, places, error), kCatalogOk);
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].path, "sea.jpg");
}

TEST_F(CatalogueTest, ACoverIsChosenPerAlbumFolderAndTakenBack) {
  std::string photo = "untouched";
  EXPECT_EQ(catalog.GetCover("album1", "", photo, error), kNothingFound);
  // A miss leaves the caller's string alone; the case table below counts on this with its "-".
  EXPECT_EQ(photo, "untouched");
  ASSERT_EQ(catalog.SetCover("album1", "", "2024/beach.jpg", error), kCatalogOk) << error;
  ASSERT_EQ(catalog.SetCover("album1", "2024", "2024/sea.jpg", error), kCatalogOk);
  // Replaces the choice for the album's top folder only; the cases below still find 2024/sea.jpg
  // for folder 2024.
  ASSERT_EQ(catalog.SetCover("album1", "", "2023/snow.jpg", error), kCatalogOk) << "chosen again, replaced";
  struct Case {
    const char* album;
    const char* folder;
    int result;
    const char* photo;
  };
  // The top folder's cover lies in 2023, yet folder 2023 itself has none: a choice counts only for
  // the folder it was made for.
  for (const Case& c :
       {Case{"album1", "", kCatalogOk, "2023/snow.jpg"}, Case{"Album1", "2024", kCatalogOk, "2024/sea.jpg"},
        Case{"album2", "", kNothingFound, "-"}, Case{"album1", "2023", kNothingFound, "-"}}) {
    photo = "-";
    EXPECT_EQ(catalog.GetCover(c.album, c.folder, photo, error), c.result) << c.album << "/" << c.folder;
    EXPECT_EQ(photo, c.photo) << c.album << "/" << c.folder;
  }
  // An empty photo removes the choice, so the lookup after it misses as if none had been made.
  ASSERT_EQ(catalog.SetCover("album1", "", "", error), kCatalogOk);
  EXPECT_EQ(catalog.GetCover("album1", "", photo, error), kNothingFound);
  // The specified tables are as they were.
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM pragma_table_info('t_folder')"), std::vector<std::string>{"4"});
}

}  // namespace
}  // namespace velto::test

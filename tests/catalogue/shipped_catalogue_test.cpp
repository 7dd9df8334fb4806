// The empty catalogue the build puts in the web root, and how
// PrepareDatabase puts it into a home.

#include <filesystem>
#include <thread>

#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

// These tests run PrepareDatabase against the catalogue found under VELTO_PROGRAM_DIR, each in a
// temporary home of its own. They cover a home without a catalogue, a home that already has one,
// and eight threads preparing the same home together. Results are judged through ListAlbums, and
// in part by comparing file bytes or looking at what is left in the directory.
std::string ShippedCatalogue() {
  const char* program = std::getenv("VELTO_PROGRAM_DIR");
  // ADD_FAILURE does not end the function, so the return below still needs its fallback to "." to
  // avoid building a string from a null pointer.
  if (program == nullptr) ADD_FAILURE() << "VELTO_PROGRAM_DIR is not set (run the tests through ctest)";
  return std::string(program ? program : ".") + "/templates/velto.mdb";
}

TEST(ShippedCatalogue, HomeGetsACopyWithTheTwoSampleAlbums) {
  TempDir home;
  const std::string shippedBytes = home.ReadFile(ShippedCatalogue());
  ASSERT_FALSE(shippedBytes.empty()) << "the build did not make " << ShippedCatalogue();
  CCatalog catalog;
  ASSERT_EQ(catalog.PrepareDatabase(home.Path("velto.mdb"), ShippedCatalogue()), kCatalogOk);
  EXPECT_EQ(catalog.DatabasePath(), home.Path("velto.mdb"));

  std::vector<FolderRecord> albums;
  std::string error;
  ASSERT_EQ(catalog.ListAlbums(albums, error), kCatalogOk) << error;
  ASSERT_EQ(albums.size(), 2u);
  EXPECT_STREQ(albums[0].f_id, "sample1");
  EXPECT_STREQ(albums[1].f_id, "sample2");
  for (const FolderRecord& album : albums) {
    EXPECT_STRNE(album.f_alias, "");
    EXPECT_STRNE(album.f_descript, "");
  }

  // What start-up does with them.
  const std::string sample1 = home.MakeDir("sample1");
  EXPECT_EQ(catalog.SetAlbumFolder("sample1", sample1, error), kCatalogOk);
  // The alias still comes from the first listing, and adding it again must be refused because the
  // second sample already bears it.
  EXPECT_EQ(catalog.AddAlbum(albums[1].f_alias, "/x", "", error), kAlbumNameTaken);
  ASSERT_EQ(catalog.ListAlbums(albums, error), kCatalogOk);
  EXPECT_EQ(std::string(albums[0].f_directory), sample1);
  // The shipped file itself is never written.
  EXPECT_EQ(home.ReadFile(ShippedCatalogue()), shippedBytes);
}

TEST(ShippedCatalogue, ExistingCatalogueIsNeverReplaced) {
  TempDir home;
  const std::string path = home.Path("velto.mdb");
  MakeEmptyCatalogue(path);
  Sql(path, "INSERT INTO t_folder VALUES ('mine', 'Mine', '/m', '')");
  CCatalog catalog;
  // The result is not checked here; what counts is that the listing still shows the one album
  // inserted above.
  catalog.PrepareDatabase(path, ShippedCatalogue());
  std::vector<FolderRecord> albums;
  std::string error;
  ASSERT_EQ(catalog.ListAlbums(albums, error), kCatalogOk);
  EXPECT_EQ(Aliases(albums), std::vector<std::string>{"Mine"});
}

// Catalogues preparing one home at once must each open a whole copy.
TEST(ShippedCatalogue, SimultaneousPreparationsAllSeeAWholeCopy) {
  TempDir home;
  constexpr int kThreads = 8;
  // Each thread writes only its own slot of a vector sized beforehand, so no lock is needed. A
  // slot left at -1 means its thread stored no result.
  std::vector<int> results(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      CCatalog catalog;
      catalog.PrepareDatabase(home.Path("velto.mdb"), ShippedCatalogue());
      std::vector<FolderRecord> albums;
      std::string error;
      results[t] = catalog.ListAlbums(albums, error);
      // The value -2 marks a copy that opened but did not hold both sample albums, as a
      // half-written one might.
      if (albums.size() != 2) results[t] = -2;
    });
  }
  // The joins must come before the results are read and before the locals captured by reference go
  // away.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(results, std::vector<int>(kThreads, kCatalogOk));
  // No temporary copy is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.Path())) {
    files += entry.path().filename().string().find(".part") != std::string::npos;
  }
  EXPECT_EQ(files, 0);
}

}  // namespace
}  // namespace velto::test

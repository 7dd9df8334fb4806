// The album list cache: what Refresh loads, and that readers, refreshes and
// catalogue callers run together without deadlock.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <thread>

#include "catalogue/AlbumListCache.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

TEST_F(CatalogueTest, RefreshLoadsEveryAlbumAndKeepsTheOldListOnFailure) {
  CAlbumListCache cache;
  std::string refreshError;
  for (const char* name : {"One", "Two", "Three"}) ASSERT_EQ(catalog.AddAlbum(name, "/f", "", error), kCatalogOk);
  EXPECT_EQ(cache.Refresh(catalog, refreshError), kCatalogOk);
  cache.Visit([](const std::vector<FolderRecord>& rows) {
    EXPECT_EQ(Aliases(rows), (std::vector<std::string>{"One", "Two", "Three"}));
  });

  for (const char* name : {"One", "Two", "Three"}) ASSERT_EQ(catalog.DeleteAlbum(name, error), kCatalogOk);
  EXPECT_EQ(cache.Refresh(catalog, refreshError), kNothingFound);
  EXPECT_EQ(cache.Count(), 0u);

  cache.Replace(std::vector<FolderRecord>(2));
  std::filesystem::remove(path);
  CCatalog broken;
  broken.PrepareDatabase(path, "");
  // A catalogue that fails leaves the list that was there, and says why.
  EXPECT_EQ(cache.Refresh(broken, refreshError), kDatabaseError);
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_FALSE(refreshError.empty());
}

TEST_F(CatalogueTest, AChangeFromAnotherConnectionIsSeenOnTheNextLook) {
  CAlbumListCache cache;
  std::string refreshError;
  ASSERT_EQ(catalog.AddAlbum("One", "/f", "", error), kCatalogOk);
  ASSERT_EQ(cache.Refresh(catalog, refreshError), kCatalogOk);
  cache.RefreshWhenChanged(catalog);
  EXPECT_EQ(cache.Count(), 1u);

  // Another process's connection, as a command's is.
  Sql(path, "INSERT INTO t_folder (f_id, f_alias, f_directory, f_descript) VALUES ('x2', 'Two', '/g', '')");
  cache.RefreshWhenChanged(catalog);
  EXPECT_EQ(cache.Count(), 2u);
  Sql(path, "DELETE FROM t_folder WHERE f_alias = 'One'");
  cache.RefreshWhenChanged(catalog);
  cache.Visit([](const std::vector<FolderRecord>& rows) { EXPECT_EQ(Aliases(rows), std::vector<std::string>{"Two"}); });

  // Rows put in by hand are not the catalogue's: they stay until a Refresh.
  cache.Replace(std::vector<FolderRecord>(3));
  Sql(path, "DELETE FROM t_folder");
  cache.RefreshWhenChanged(catalog);
  EXPECT_EQ(cache.Count(), 3u);
}

// A catalogue put in place of the old one by a rename (a restored copy) is
// a change as well, though no byte of the old file was written.
TEST_F(CatalogueTest, ACatalogueReplacedByARenameIsSeenOnTheNextLook) {
  CAlbumListCache cache;
  std::string refreshError;
  auto first = std::make_unique<CCatalog>();
  first->PrepareDatabase(path, dir.Path("no-shipped-copy.mdb"));
  ASSERT_EQ(first->AddAlbum("One", "/f", "", error), kCatalogOk);
  ASSERT_EQ(cache.Refresh(*first, refreshError), kCatalogOk);
  // A restore happens while the program has let go of the catalogue; it
  // opens it again afterwards.
  first.reset();
  const std::string copy = dir.Path("restored.mdb");
  MakeEmptyCatalogue(copy);
  Sql(copy, "INSERT INTO t_folder (f_id, f_alias, f_directory, f_descript) VALUES ('r1', 'Restored', '/r', '')");
  std::filesystem::rename(copy, path);
  CCatalog reopened;
  reopened.PrepareDatabase(path, dir.Path("no-shipped-copy.mdb"));
  cache.RefreshWhenChanged(reopened);
  cache.Visit([](const std::vector<FolderRecord>& rows) {
    EXPECT_EQ(Aliases(rows), std::vector<std::string>{"Restored"});
  });
}

// Readers hold the cache's lock and catalogue callers the catalogue's, all
// at once with refreshes. A lock taken in the wrong order would hang here, so a safety limit turns a hang
// into a failure. Readers must only ever see whole lists.
TEST_F(CatalogueTest, RefreshReadersAndWritersRunTogetherWithoutDeadlock) {
  CAlbumListCache cache;
  std::atomic<bool> stop{false};
  std::atomic<int> tornLists{0};
  auto run = std::async(std::launch::async, [&] {
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
      std::string refreshError;
      for (int i = 0; i < 300; ++i) cache.Refresh(catalog, refreshError);
      stop = true;
    });
    for (int w = 0; w < 2; ++w) {
      threads.emplace_back([&, w] {
        std::string e;
        std::vector<FolderRecord> albums;
        for (int i = 0; !stop; ++i) {
          const std::string name = "W" + std::to_string(w) + "-" + std::to_string(i % 5);
          catalog.AddAlbum(name, "/f", "", e);
          catalog.ListAlbums(albums, e);
          catalog.DeleteAlbum(name, e);
        }
      });
    }
    for (int r = 0; r < 2; ++r) {
      threads.emplace_back([&] {
        while (!stop) {
          cache.Visit([&](const std::vector<FolderRecord>& rows) {
            for (const FolderRecord& row : rows) {
              if (row.f_alias[0] != 'W' || row.f_directory[0] != '/') ++tornLists;
            }
          });
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  });
  if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "cache and catalogue deadlocked";
    std::abort();  // the threads cannot be freed
  }
  EXPECT_EQ(tornLists, 0);
}

// The catalogue never calls back into the cache, so it never takes the
// cache's lock while holding its own.
TEST(AlbumListCacheLockOrder, CatalogueSourcesDoNotUseTheCache) {
  const char* source = std::getenv("VELTO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::regex usesCache("AlbumListCache");
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(source) + "/catalogue")) {
    const std::string name = entry.path().filename();
    if (name.rfind("AlbumListCache.", 0) == 0) continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(std::regex_search(text, usesCache)) << name;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace velto::test

// What request paths name on disk, and that none of them escapes its folder.

#include <gtest/gtest.h>

#include <cstring>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "gallery/GalleryRouter.h"
#include "platform/ConfigFile.h"
#include "site/PathMapping.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

FolderRecord Album(const std::string& alias, const std::string& folder) {
  FolderRecord row{};
  std::strncpy(row.f_id, "1", sizeof row.f_id - 1);
  std::strncpy(row.f_alias, alias.c_str(), sizeof row.f_alias - 1);
  std::strncpy(row.f_directory, folder.c_str(), sizeof row.f_directory - 1);
  return row;
}

class PathMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.MakeDir("templates/images");
    home.MakeDir("thumbnail");
    home.WriteFile("velto.mdb", "catalogue");
    home.WriteFile("albums/trip/a.jpg", "a");
    home.MakeDir("albums/trip/day1");
    home.WriteFile("albums/trip2/b.jpg", "b");
    home.WriteFile("albums/slash/c.jpg", "c");
    config.SetPath(home.Path("velto.conf"));
    albums.Replace({Album("trip", home.Path("albums/trip")), Album("trip2", home.Path("albums/trip2")),
                    Album("slash", home.Path("albums/slash") + "/")});
  }

  std::string Local(const std::string& name) const { return name.empty() ? name : home.Path(name); }

  test::TempDir home;
  CConfigFile config;
  CCatalog catalog;
  CAlbumListCache albums;
  // Only the site's folders say where the home is: no process-wide one is set.
  CSite site{config, catalog, albums, CSiteFolders::OfHome(home.Path()), "127.0.0.3", ""};
};

struct MappingCase {
  const char* path;
  PathKind kind;
  const char* local;  // relative to the home, "" for none
};

TEST_F(PathMappingTest, AlbumAndThumbnailAddresses) {
  const MappingCase cases[] = {
      {"/trip", PathKind::kAlbumFolder, "albums/trip"},
      {"/trip/a.jpg", PathKind::kAlbumFile, "albums/trip/a.jpg"},
      {"/trip/day1", PathKind::kAlbumFolder, "albums/trip/day1"},
      {"/trip/day1/../a.jpg", PathKind::kAlbumFile, "albums/trip/a.jpg"},
      // Names nothing: the path it would have, for the pages that report it.
      {"/trip/missing.jpg", PathKind::kOther, "albums/trip/missing.jpg"},
      // Aliases match with exact letter case and as a whole first step.
      {"/Trip/a.jpg", PathKind::kOther, ""},
      {"/tri/a.jpg", PathKind::kOther, ""},
      {"/trip2/b.jpg", PathKind::kAlbumFile, "albums/trip2/b.jpg"},
      // The sibling folder "trip2" begins with "trip" but is not inside it.
      {"/trip/../trip2/b.jpg", PathKind::kOther, ""},
      {"/trip/../../velto.mdb", PathKind::kOther, ""},
      // An album folder stored with a trailing "/" still holds its files.
      {"/slash/c.jpg", PathKind::kAlbumFile, "albums/slash/c.jpg"},
      {"/slash", PathKind::kAlbumFolder, "albums/slash"},
      // Thumbnails are not looked for: they may be made on demand.
      {"/thumbnail/00001x.jpg", PathKind::kThumbnail, "thumbnail/00001x.jpg"},
      {"/thumbnail/../velto.mdb", PathKind::kOther, ""},
      {"/thumbnail/a/../../../velto.mdb", PathKind::kOther, ""},
      {"/thumbnails/x.jpg", PathKind::kOther, ""},
      {"/images/logo.gif", PathKind::kOther, ""},
      {"/", PathKind::kOther, ""},
  };
  for (const MappingCase& c : cases) {
    std::string local = "stale";
    EXPECT_EQ(MapRequestPath(site, c.path, local), c.kind) << c.path;
    EXPECT_EQ(local, Local(c.local)) << c.path;
  }
}

// Only the files that the list names are served, each at its own path.
TEST_F(PathMappingTest, MusicAddressesNameListedFilesOnly) {
  home.MakeDir("m/one");
  home.MakeDir("m/two");
  home.MakeDir("m/three");
  home.WriteFile("music.txt", "  " + home.Path("m/one/song.mp3") + "  \r\nno separator\r\n" +
                                  home.Path("m/two/tune.mp3") + "\r\n\r\n" + home.Path("m/three/last.mp3"));
  const MappingCase cases[] = {
      {"/bgmusic/tune.mp3", PathKind::kMusic, "m/two/tune.mp3"},
      {"/bgmusic/song.mp3", PathKind::kMusic, "m/one/song.mp3"},
      // The whole name must match; nothing falls back to a listed folder.
      {"/bgmusic/xsong.mp3", PathKind::kMusic, ""},
      {"/bgmusic/unknown.mp3", PathKind::kMusic, ""},
      {"/bgmusic/one/song.mp3", PathKind::kMusic, ""},
      {"/bgmusic", PathKind::kMusic, ""},
      // The list is read with a CR LF added, so its last line counts here.
      {"/bgmusic/last.mp3", PathKind::kMusic, "m/three/last.mp3"},
  };
  for (const MappingCase& c : cases) {
    std::string local;
    EXPECT_EQ(MapRequestPath(site, c.path, local), c.kind) << c.path;
    EXPECT_EQ(local, Local(c.local)) << c.path;
  }

  home.WriteFile("music.txt", "no separator\r\n");
  std::string local = "stale";
  EXPECT_EQ(MapRequestPath(site, "/bgmusic/song.mp3", local), PathKind::kMusic);
  EXPECT_EQ(local, "");
}

TEST_F(PathMappingTest, ConfinePathKeepsEveryKindInItsBase) {
  std::string music = home.MakeDir("m/one");
  std::string file = home.Path("albums/trip/a.jpg");
  struct Case {
    const char* p;
    PathKind kind;
    std::string local;
    bool allowed;
    std::string result;
  } cases[] = {
      {"/images/../../velto.mdb", PathKind::kOther, "", false, ""},
      {"/images/./logo.gif", PathKind::kOther, "", true, home.Path("templates/images/logo.gif")},
      {"/", PathKind::kOther, "", true, home.Path("templates")},
      // A music address is its listed file, whatever the address says.
      {"/bgmusic/../../velto.mdb", PathKind::kMusic, music + "/song.mp3", true, music + "/song.mp3"},
      {"/bgmusic/song.mp3", PathKind::kMusic, "", false, ""},
      {"/trip/a.jpg", PathKind::kAlbumFile, file, true, file},
  };
  for (Case& c : cases) {
    std::string p = c.p;
    EXPECT_EQ(ConfinePath(p, c.kind, c.local, home.Path("templates")), c.allowed) << c.p;
    if (c.allowed) {
      EXPECT_EQ(p, c.result) << c.p;
    }
  }
}

// An album's entry is looked up once: the file served is the one the
// mapping saw, even when it changes before the lookup, and a query is
// judged on that entry as on any other file.
TEST_F(PathMappingTest, AnAlbumEntryIsLocatedAsTheMappingSawIt) {
  home.WriteFile("albums/trip/run.exe", "MZ");
  struct Case {
    const char* path;
    RequestKind kind;
    int status;
    const char* located;
  } cases[] = {
      {"/trip/a.jpg", RequestKind::kPlain, 0, "albums/trip/a.jpg"},
      {"/trip/a.jpg", RequestKind::kQuery, 400, "albums/trip/a.jpg"},
      {"/trip/run.exe", RequestKind::kQuery, 0, "albums/trip/run.exe"},  // the caller refuses to run it
      {"/trip/day1", RequestKind::kQuery, 0, "albums/trip/day1"},
      {"/trip", RequestKind::kPlain, 0, "albums/trip"},
  };
  for (const Case& c : cases) {
    CRequest request;
    request.m_strPath = c.path;
    request.m_nKind = c.kind;
    const CMappedPath mapped = MapPath(site, c.path);
    ASSERT_TRUE(mapped.entry) << c.path;
    CLocatedFile located;
    EXPECT_EQ(LocateFile(request, mapped, home.Path("templates"), located), c.status) << c.path;
    EXPECT_EQ(located.path, home.Path(c.located)) << c.path;
  }

  const CMappedPath mapped = MapPath(site, "/trip/a.jpg");
  home.WriteFile("albums/trip/a.jpg", "a longer version");
  CRequest request;
  request.m_strPath = "/trip/a.jpg";
  CLocatedFile located;
  ASSERT_EQ(LocateFile(request, mapped, home.Path("templates"), located), 0);
  EXPECT_EQ(located.identity.size, 1) << "the version the mapping saw";
  EXPECT_FALSE(MapPath(site, "/trip/missing.jpg").entry);
}

TEST(IsInsideFolder, WholeStepsOnly) {
  EXPECT_TRUE(IsInsideFolder("/a/b", "/a/b"));
  EXPECT_TRUE(IsInsideFolder("/a/b/c", "/a/b"));
  EXPECT_FALSE(IsInsideFolder("/a/bc", "/a/b"));
  EXPECT_FALSE(IsInsideFolder("/a", "/a/b"));
  EXPECT_FALSE(IsInsideFolder("/A/b/c", "/a/b"));
  EXPECT_TRUE(IsInsideFolder("/x", "/"));
  EXPECT_FALSE(IsInsideFolder("/x", ""));
}

}  // namespace
}  // namespace velto

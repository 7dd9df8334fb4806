#pragma once
// A home in a temporary folder with a real catalogue file, the album list
// cache, the settings file and the music list, as the dialogs meet them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "platform/ConfigFile.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/support/TempDir.h"

namespace velto::test {

class DialogLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeEmptyCatalogue(home.Path("velto.mdb"));
    catalog.PrepareDatabase(home.Path("velto.mdb"), home.Path("no-shipped-copy.mdb"));
    config.SetPath(home.Path("velto.conf"));
  }

  void AddAlbum(const std::string& name, const std::string& folder, const std::string& description = "") {
    std::string error;
    ASSERT_EQ(catalog.AddAlbum(name, folder, description, error), 0) << error;
  }

  // "name|folder|description" of every album in the catalogue file.
  std::vector<std::string> StoredAlbums() {
    return Sql(home.Path("velto.mdb"), "SELECT f_alias, f_directory, f_descript FROM t_folder ORDER BY rowid");
  }

  TempDir home;
  CCatalog catalog;
  CAlbumListCache albumList;
  std::string lastFolder;  // the album editors' last chosen folder
  CConfigFile config;
};

}  // namespace velto::test

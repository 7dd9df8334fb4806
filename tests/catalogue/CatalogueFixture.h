#pragma once
// Catalogue tests run on real database files in a temporary folder. The
// empty catalogue is made from the repository's schema file, so the tests
// also cover what the build ships.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/Catalog.h"
#include "tests/support/TempDir.h"

namespace velto::test {

inline std::string SchemaSql() {
  const char* source = std::getenv("VELTO_SOURCE_DIR");
  if (source == nullptr) ADD_FAILURE() << "VELTO_SOURCE_DIR is not set (run the tests through ctest)";
  std::ifstream in(std::string(source ? source : ".") + "/catalogue/catalogue.sql");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs sql directly on the file, bypassing the catalogue; returns the rows,
// each row's columns joined by '|' (NULL shown as "<null>").
inline std::vector<std::string> Sql(const std::string& path, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_busy_timeout(db, 10000);
  char* message = nullptr;
  auto collect = [](void* out, int count, char** values, char**) {
    std::string row;
    for (int i = 0; i < count; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "<null>");
    static_cast<std::vector<std::string>*>(out)->push_back(row);
    return 0;
  };
  if (sqlite3_exec(db, sql.c_str(), collect, &rows, &message) != SQLITE_OK) {
    ADD_FAILURE() << "SQL failed: " << (message ? message : "?") << "\n" << sql;
  }
  sqlite3_free(message);
  sqlite3_close(db);
  return rows;
}

// A catalogue with the shipped tables and no albums.
inline void MakeEmptyCatalogue(const std::string& path) {
  Sql(path, SchemaSql());
  Sql(path, "DELETE FROM t_folder");
}

inline std::vector<std::string> Aliases(const std::vector<FolderRecord>& albums) {
  std::vector<std::string> names;
  for (const FolderRecord& album : albums) names.emplace_back(album.f_alias);
  return names;
}

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeEmptyCatalogue(path);
    catalog.PrepareDatabase(path, dir.Path("no-shipped-copy.mdb"));
  }

  std::vector<FolderRecord> List() {
    std::vector<FolderRecord> albums;
    std::string listError;
    catalog.ListAlbums(albums, listError);
    return albums;
  }

  TempDir dir;
  std::string path = dir.Path("velto.mdb");
  CCatalog catalog;
  std::string error;
};

}  // namespace velto::test

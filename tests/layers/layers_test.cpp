// The house drawing of ARCHITECTURE.md, held to the code: each layer
// includes only itself and the layers below it, so no import runs back up
// and there is no circle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace velto {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {"platform"}},
    {"catalogue", {"catalogue", "platform"}},
    {"http", {"http", "platform"}},
    {"gallery", {"gallery", "catalogue", "http", "platform"}},
    {"site", {"site", "gallery", "catalogue", "http", "platform"}},
    {"server", {"server", "http", "platform"}},
    {"app", {"app", "server", "site", "gallery", "catalogue", "http", "platform"}},
};

TEST(Layers, EachLayerIncludesOnlyTheLayersBelowIt) {
  const char* source = std::getenv("VELTO_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "VELTO_SOURCE_DIR is not set (run the tests through ctest)";
  const std::regex include("^\\s*#\\s*include\\s+\"([a-z]+)/[^\"]+\"");
  int files = 0;
  for (const auto& [layer, allowed] : kMayInclude) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(source) / layer)) {
      std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        EXPECT_TRUE(allowed.count(match[1].str()))
            << entry.path().string() << ":" << number << " includes " << match[1] << "/ from " << layer << "/";
      }
    }
  }
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace velto

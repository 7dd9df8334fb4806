// The house drawing of ARCHITECTURE.md, held to the code: each layer
// includes only itself and the layers its arrows reach, so no import runs
// back up and there is no circle; within gallery/, each room the same. Qt
// is known only in the desktop program's folders of app/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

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
    // Not http/: the protocol is the engine's and the site's.
    {"app", {"app", "server", "site", "gallery", "catalogue", "platform"}},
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

// Qt's headers (<QWidget>, <QtCore/QString>) anywhere else would tie the
// server, and velto-server, to the toolkit.
TEST(Layers, OnlyTheDesktopProgramIncludesQt) {
  const char* source = std::getenv("VELTO_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "VELTO_SOURCE_DIR is not set (run the tests through ctest)";
  const std::set<fs::path> desktop = {"app/window", "app/dialogs", "app/controls"};
  const std::regex qt("^\\s*#\\s*include\\s*<Q[A-Za-z]*[>/]");
  std::map<bool, int> files;  // by whether they may include Qt
  for (const auto& [layer, allowed] : kMayInclude) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(source) / layer)) {
      std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      const fs::path folder = fs::relative(entry.path(), source).parent_path();
      bool mayIncludeQt = false;
      for (const fs::path& own : desktop) {
        mayIncludeQt = mayIncludeQt || std::mismatch(own.begin(), own.end(), folder.begin(), folder.end()).first == own.end();
      }
      ++files[mayIncludeQt];
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        EXPECT_TRUE(mayIncludeQt || !std::regex_search(line, qt))
            << entry.path().string() << ":" << number << " includes Qt: " << line;
      }
    }
  }
  EXPECT_GT(files[true], 10) << "the desktop program's folders hold its Qt code";
  EXPECT_GT(files[false], 100);
}

// The rooms of gallery/, lowest first; "" is gallery/ itself, the shared
// page plumbing. Each room may include the rooms before it and the layers
// named; media/ knows nothing of requests, pages or the site.
struct Room {
  std::string name;
  std::set<std::string> rooms;
  std::set<std::string> layers;
};
const std::vector<Room> kRooms = {
    {"media", {"media"}, {"platform"}},
    {"", {"", "media"}, {"catalogue", "http", "platform"}},
    {"finding", {"", "media", "finding"}, {"catalogue", "http", "platform"}},
    {"access", {"", "media", "finding", "access"}, {"catalogue", "http", "platform"}},
    {"thumbnails", {"", "media", "finding", "access", "thumbnails"}, {"catalogue", "http", "platform"}},
    {"view", {"", "media", "finding", "access", "thumbnails", "view"}, {"catalogue", "http", "platform"}},
    {"pages", {"", "media", "finding", "access", "thumbnails", "view", "pages"}, {"catalogue", "http", "platform"}},
};

// The room an include names: "gallery/media/PhotoFile.h" is media's,
// "gallery/Site.h" the shared plumbing's; a sub-folder of a room is its own.
std::string RoomOf(const std::string& insideGallery) {
  std::size_t slash = insideGallery.find('/');
  return slash == std::string::npos ? std::string() : insideGallery.substr(0, slash);
}

TEST(Layers, EachRoomOfTheGalleryIncludesOnlyTheRoomsBeforeIt) {
  const char* source = std::getenv("VELTO_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "VELTO_SOURCE_DIR is not set (run the tests through ctest)";
  const fs::path gallery = fs::path(source) / "gallery";
  const std::regex include("^\\s*#\\s*include\\s+\"([a-z]+)/([^\"]+)\"");
  std::map<std::string, const Room*> byName;
  for (const Room& room : kRooms) byName[room.name] = &room;
  std::map<std::string, int> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(gallery)) {
    std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    const std::string where = RoomOf(fs::relative(entry.path(), gallery).string());
    auto room = byName.find(where);
    ASSERT_NE(room, byName.end()) << entry.path().string() << " stands in no room of the drawing";
    ++files[where];
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string layer = match[1].str();
      if (layer == "gallery") {
        const std::string target = RoomOf(match[2].str());
        EXPECT_TRUE(room->second->rooms.count(target)) << entry.path().string() << ":" << number << " includes "
                                                        << match[2] << " of gallery/" << target << " from gallery/"
                                                        << where;
      } else {
        EXPECT_TRUE(room->second->layers.count(layer))
            << entry.path().string() << ":" << number << " includes " << layer << "/ from gallery/" << where;
      }
    }
  }
  for (const Room& room : kRooms) EXPECT_GT(files[room.name], 3) << "gallery/" << room.name << " holds no files";
}

}  // namespace
}  // namespace velto

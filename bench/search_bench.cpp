// The search's time at 100,000 tags and 500,000 file names: the tag rows
// through the catalogue's full-text index, found back to their files in
// the name index, and the names searched for a part, each photo's tag
// read as the search page does it; then the same names searched for in the
// media index, as the search does once the warmer keeps them there. Each
// query is the median of ROUNDS runs (15 unless set).
// Usage: velto-search-bench SHIPPED_CATALOGUE WORKDIR

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/Catalog.h"
#include "catalogue/MediaIndex.h"
#include "gallery/finding/NameIndex.h"
#include "gallery/finding/SearchFold.h"

namespace {

constexpr int kTags = 100000;
constexpr int kNames = 500000;
constexpr const char* kWords[] = {"beach",  "mountain", "Grégoire", "birthday", "harbour", "sunset",
                                  "forest", "café",     "wedding",  "snow",     "garden",  "market"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
constexpr const char* kQueries[] = {"gregoire", "beach sunset", "IMG_0012345", "nothing-like-it", "cafe"};

std::string Key(const char* form, int n) {
  char text[32];
  std::snprintf(text, sizeof text, form, n);
  return text;
}

bool FillTags(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t_tag (f_name, f_create, f_modify, f_tag) VALUES (?1, ?2, ?3, ?4)", -1, &insert,
                     nullptr);
  for (int i = 0; i < kTags; ++i) {
    // Each photo of five is tagged; two words, the second rarer.
    const std::string name = Key("%05d_2", (i * 5) % 65536), create = Key("2020%010d", i * 5),
                      modify = Key("2021%010d", i * 5);
    const std::string tag = std::string(kWords[i % kWordCount]) + " with " + kWords[(i / kWordCount) % kWordCount] +
                            " " + std::to_string(i);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, create.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, modify.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, tag.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  const bool done = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velto-search-bench SHIPPED_CATALOGUE WORKDIR\n");
    return 2;
  }
  const int rounds = std::getenv("ROUNDS") ? std::max(1, std::atoi(std::getenv("ROUNDS"))) : 15;
  std::filesystem::create_directories(argv[2]);
  const std::string path = std::string(argv[2]) + "/velto.mdb";
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  velto::CCatalog catalog;
  catalog.PrepareDatabase(path, argv[1]);
  std::vector<velto::TagRow> rows;
  std::string error;
  // The first operation opens the file and makes the index; the rows come after, through the triggers.
  catalog.SearchTags("none", 1, rows, error);
  if (!FillTags(path)) {
    std::fprintf(stderr, "could not fill %s\n", path.c_str());
    return 1;
  }

  std::vector<velto::NameEntry> names;
  names.reserve(kNames);
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "/" + std::string(kWords[i % kWordCount]) + Key("_IMG_%07d.jpg", i);
    names.push_back({"/Album " + std::to_string(i % 40) + "/" + std::to_string(i / 1000) + name,
                     velto::TagKey{Key("2020%010d", i), Key("2021%010d", i), Key("%05d_2", i % 65536)}});
  }
  velto::CNameIndex index;
  index.Replace(std::move(names));

  std::printf("search over %d tags and %zu names, median of %d (ms): tags, names, together\n", kTags, index.Size(),
              rounds);
  for (const char* query : kQueries) {
    std::vector<double> times;
    std::size_t found = 0;
    for (int round = 0; round < rounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      catalog.SearchTags(query, 200, rows, error);
      found = 0;
      std::string tag;
      // The page reads each file's tag as it is now, as a tile shows it.
      for (const velto::TagRow& row : rows) {
        for (const velto::NameEntry& file : index.FilesOf(row)) {
          catalog.GetTag(file.key.createKey, file.key.modifyKey, file.key.nameKey, tag, error);
          ++found;
        }
      }
      for (const velto::NameEntry& file : index.Find(query, 200)) {
        catalog.GetTag(file.key.createKey, file.key.modifyKey, file.key.nameKey, tag, error);
        ++found;
      }
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-18s %8.2f   (%zu photos)\n", query, times[times.size() / 2], found);
  }

  // The same names as media index rows, a thousand a folder.
  velto::CMediaIndex media(catalog);
  for (int folder = 0; folder * 1000 < kNames; ++folder) {
    std::vector<velto::MediaRow> rows;
    std::vector<std::string> keep;
    for (int i = folder * 1000; i < std::min(kNames, (folder + 1) * 1000); ++i) {
      velto::MediaRow row;
      row.name = std::string(kWords[i % kWordCount]) + Key("_IMG_%07d.jpg", i);
      row.size = 1000;
      row.nameKey = Key("%05d_2", i % 65536);
      row.folded = velto::FoldForSearch(row.name);
      keep.push_back(row.name);
      rows.push_back(std::move(row));
    }
    if (media.WriteFolder({std::to_string(folder % 40), std::to_string(folder)}, rows, keep, {}) != 0) {
      std::fprintf(stderr, "could not write the media index\n");
      return 1;
    }
  }
  std::printf("the same names in the media index, median of %d (ms)\n", rounds);
  for (const char* query : kQueries) {
    std::vector<std::string> words;
    const std::string folded = velto::FoldForSearch(query);
    for (std::size_t at = 0; at < folded.size();) {
      const std::size_t end = std::min(folded.find(' ', at), folded.size());
      if (end > at) words.push_back(folded.substr(at, end - at));
      at = end + 1;
    }
    std::vector<double> times;
    std::size_t found = 0;
    for (int round = 0; round < rounds; ++round) {
      std::vector<velto::NamedPhoto> photos;
      const auto start = std::chrono::steady_clock::now();
      media.FindNames(words, 200, photos);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      found = photos.size();
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-18s %8.2f   (%zu photos)\n", query, times[times.size() / 2], found);
  }
  return 0;
}

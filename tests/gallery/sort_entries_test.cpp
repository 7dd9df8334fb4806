// The listing's eight orders over small folders given in enumeration order:
// folders first in every order, stable ascending, descending the exact
// reverse (ties included), full 64-bit sizes and times.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gallery/SortEntries.h"

namespace velto {
namespace {

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

// The defaults let a row give just the fields its order looks at: {"sub", true} is a folder with
// size and time 0.
struct Item {
  const char* name;
  bool folder = false;
  std::uint64_t size = 0;
  std::uint64_t time = 0;
};

std::vector<DirectoryEntry> Entries(const std::vector<Item>& items) {
  std::vector<DirectoryEntry> entries;
  for (const Item& item : items) {
    DirectoryEntry e;
    e.name = item.name;
    e.folder = item.folder;
    e.size = item.size;
    e.writeTime = item.time;
    entries.push_back(e);
  }
  return entries;
}

std::string Names(const std::vector<DirectoryEntry>& entries) {
  std::string names;
  for (const DirectoryEntry& e : entries) names += (names.empty() ? "" : " ") + e.name;
  return names;
}

// order is the expected names after the sort; used is the code SortEntries must return, which
// differs from code when code is not a known order.
struct SortCase {
  const char* what;
  std::vector<Item> items;
  int code;
  const char* order;
  int used;
};

TEST(SortEntries, EveryOrderBothWays) {
  const std::vector<Item> photos = {{"b.JPG"}, {"A.jpg"}, {"sub", true}, {"c.png"}};
  // The type starts at the first dot: a.tar.gz sorts as tar.gz, after JPG, not as gz beside b.gz.
  // The types of readme and "c." are both empty, so these two tie and keep their given order.
  const std::vector<Item> types = {{"readme"}, {"a.tar.gz"}, {"b.gz"}, {"c."}, {"d.JPG"}};
  // Cut to 32 bits, four would be 0 and five 1 GiB, and the order would become four, small, five,
  // under4.
  const std::vector<Item> sizes = {{"five", false, 5 * kGiB},
                                   {"small", false, 100},
                                   {"under4", false, 4 * kGiB - 1},
                                   {"four", false, 4 * kGiB},
                                   {"d", true}};
  const std::vector<Item> ties = {{"p", false, 7}, {"q", false, 7}, {"r", false, 7}, {"big", false, 9}};
  const std::vector<Item> dates = {{"late", false, 0, 300},
                                   {"y", true, 0, 50},
                                   {"early", false, 0, 100},
                                   {"x", true, 0, 20},
                                   {"mid", false, 0, 200}};
  // In lower case aC is "ac", after "abc", and "_" (0x5f) comes before "b" (0x62); upper-casing
  // would put it after "B" (0x42). Compared as signed bytes, 0xc3 would be negative and come
  // first.
  const std::vector<Item> bytes = {{"aC"}, {"a_b"}, {"abc"}, {"ab"}, {"\xc3\x89t\xc3\xa9"}, {"zeta"}};
  // The number picks the key (1 name, 2 size, 3 type, 4 date) and the sign the direction, negative
  // being ascending. Codes outside these fall back to -1.
  const SortCase cases[] = {
      {"name up", photos, -1, "sub A.jpg b.JPG c.png", -1},
      {"name down", photos, 1, "sub c.png b.JPG A.jpg", 1},
      {"folders by size keep their order", {{"x", true}, {"y", true}}, -2, "x y", -2},
      {"folders by size down reverse it", {{"x", true}, {"y", true}}, 2, "y x", 2},
      {"type up: empty types first", types, -3, "readme c. b.gz d.JPG a.tar.gz", -3},
      {"type down", types, 3, "a.tar.gz d.JPG b.gz c. readme", 3},
      {"size up by all 64 bits", sizes, -2, "d small under4 four five", -2},
      {"size down", sizes, 2, "d five four under4 small", 2},
      {"equal sizes keep enumeration order", ties, -2, "p q r big", -2},
      {"equal sizes come out reversed", ties, 2, "big r q p", 2},
      {"date up: folders by their own times", dates, -4, "x y early mid late", -4},
      {"date down", dates, 4, "y x late mid early", 4},
      {"name bytes: lower case, unsigned, prefix first", bytes, -1, "a_b ab abc aC zeta \xc3\x89t\xc3\xa9", -1},
      {"code 0 is name up", photos, 0, "sub A.jpg b.JPG c.png", -1},
      {"code 9 is name up", photos, 9, "sub A.jpg b.JPG c.png", -1},
      {"code -5 is name up", photos, -5, "sub A.jpg b.JPG c.png", -1},
  };
  for (const SortCase& c : cases) {
    // The sort works in place and ties depend on the starting order, so each case starts from a
    // fresh list.
    std::vector<DirectoryEntry> entries = Entries(c.items);
    EXPECT_EQ(SortEntries(entries, c.code), c.used) << c.what;
    EXPECT_EQ(Names(entries), c.order) << c.what;
  }
}

}  // namespace
}  // namespace velto

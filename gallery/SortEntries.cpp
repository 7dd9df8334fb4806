#include "gallery/SortEntries.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/AsciiCase.h"

namespace velto {

namespace {

// The text after the first "."; empty without one.
std::string_view TypeOf(std::string_view name) {
  std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// Keys are made once per entry, not once per comparison: a folder of ten
// thousand entries is sorted on every listing request.
struct Keyed {
  std::string text;  // lower-cased name or type
  std::uint64_t number = 0;
  std::size_t index = 0;
};

bool TextBefore(const Keyed& a, const Keyed& b) {
  // Unsigned bytes, so names outside ASCII sort after every ASCII name.
  return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                      [](char x, char y) {
                                        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                      });
}

bool NumberBefore(const Keyed& a, const Keyed& b) { return a.number < b.number; }

// Orders one group (folders or files) in place.
void SortGroup(std::vector<DirectoryEntry>::iterator first, std::vector<DirectoryEntry>::iterator last, int code) {
  int key = code < 0 ? -code : code;
  std::vector<Keyed> keyed(static_cast<std::size_t>(last - first));
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    const DirectoryEntry& entry = first[static_cast<std::ptrdiff_t>(i)];
    keyed[i].index = i;
    switch (key) {
      case 1: keyed[i].text = AsciiLower(entry.name); break;
      case 2: keyed[i].number = entry.size; break;
      case 3: keyed[i].text = AsciiLower(TypeOf(entry.name)); break;
      default: keyed[i].number = entry.writeTime; break;
    }
  }
  if (key == 1 || key == 3) {
    std::stable_sort(keyed.begin(), keyed.end(), TextBefore);
  } else {
    std::stable_sort(keyed.begin(), keyed.end(), NumberBefore);
  }
  if (code > 0) std::reverse(keyed.begin(), keyed.end());

  std::vector<DirectoryEntry> sorted;
  sorted.reserve(keyed.size());
  for (const Keyed& k : keyed) sorted.push_back(std::move(first[static_cast<std::ptrdiff_t>(k.index)]));
  std::move(sorted.begin(), sorted.end(), first);
}

}  // namespace

int SortEntries(std::vector<DirectoryEntry>& entries, int code) {
  if (code == 0 || code < -4 || code > 4) code = kSortNameUp;
  auto firstFile = std::stable_partition(entries.begin(), entries.end(),
                                         [](const DirectoryEntry& e) { return e.IsDirectory(); });
  SortGroup(entries.begin(), firstFile, code);
  SortGroup(firstFile, entries.end(), code);
  return code;
}

}  // namespace velto

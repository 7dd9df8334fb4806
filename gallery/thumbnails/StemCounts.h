#pragma once
// How many photos hold each stem of the cache's names, kept as a sorted
// run of the stems' hashes, one a hold: eight bytes a hold instead of the
// stem and a node of a map. Two stems of one hash count as one; the worst
// that gives is a file kept that could have gone.
//
//   CStemCounts counts;
//   counts.Hold(stem);                                    // a photo found
//   for (const std::string& stem : counts.Release(old))   // photos gone
//     keeper.RemoveStem(stem);                            // held by none now

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

class CStemCounts {
 public:
  void Clear();
  void Hold(std::string_view stem);
  // One hold of each stem lets go; the stems no photo holds any more come
  // back, each once.
  std::vector<std::string> Release(const std::vector<std::string>& stems);
  bool Holds(std::string_view stem);

 private:
  // Holds come in unsorted and are merged before any look.
  void Merge();

  std::vector<std::uint64_t> m_held;  // sorted
  std::vector<std::uint64_t> m_added;
};

}  // namespace velto

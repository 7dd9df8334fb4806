#pragma once
// The eight orders of a folder listing: name, size, type or date, each
// ascending (negative code) or descending (positive code), folders first.

#include <vector>

#include "gallery/DirectoryEntry.h"

namespace velto {

enum SortCode {
  kSortNameUp = -1, kSortNameDown = 1,
  kSortSizeUp = -2, kSortSizeDown = 2,
  kSortTypeUp = -3, kSortTypeDown = 3,
  kSortDateUp = -4, kSortDateDown = 4,
};

// Sorts in place and returns the code used: 0 and codes outside -4..4 mean
// name ascending. Ascending orders keep equal keys in enumeration order; a
// descending order is the exact reverse of its ascending one within the
// folders and within the files.
int SortEntries(std::vector<DirectoryEntry>& entries, int code);

}  // namespace velto

#pragma once
// The search's names after a change the warmer saw: the photos of the
// folders it read again replace theirs, and the trees gone leave, in every
// album that holds them, without a walk of the albums.

#include <string>
#include <vector>

#include "gallery/DirectoryEntry.h"

namespace velto {

struct CSite;

struct ReadFolder {
  std::string local;  // its full path
  std::vector<const DirectoryEntry*> files;
};

void UpdateNames(const CSite& site, const std::vector<ReadFolder>& read, const std::vector<std::string>& goneLocal);

}  // namespace velto

#pragma once
// One album in memory: four fixed-size zero-terminated texts, each cut to
// its limit without splitting a UTF-8 character.

namespace velto {

struct FolderRecord {
  char f_id[21];
  char f_alias[31];
  char f_directory[256];
  char f_descript[101];
};

static_assert(sizeof(FolderRecord) == 21 + 31 + 256 + 101);

}  // namespace velto

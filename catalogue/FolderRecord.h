#pragma once
// One album in memory: four fixed-size zero-terminated texts, each cut to
// its limit without splitting a UTF-8 character.

#include <cstddef>
#include <string_view>

namespace velto {

struct FolderRecord {
  char f_id[21];
  char f_alias[31];
  char f_directory[256];
  char f_descript[101];
};

static_assert(sizeof(FolderRecord) == 21 + 31 + 256 + 101);

// Copies text into a field of fieldSize bytes, zero-terminated, cut to at
// most fieldSize - 1 bytes at a character boundary.
void SetRecordText(char* field, std::size_t fieldSize, std::string_view text);

template <std::size_t N>
void SetRecordText(char (&field)[N], std::string_view text) {
  SetRecordText(field, N, text);
}

// The longest prefix of text that fits in limit bytes and ends on a whole
// UTF-8 character.
std::string_view CutUtf8(std::string_view text, std::size_t limit);

}  // namespace velto

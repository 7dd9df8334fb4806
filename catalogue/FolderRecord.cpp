#include "catalogue/FolderRecord.h"

#include <cstring>

namespace velto {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view CutUtf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // text[end] is the first byte left out; when it continues a character,
  // that character's lead byte and the rest of it go too.
  while (end > 0 && IsContinuationByte(text[end])) --end;
  return text.substr(0, end);
}

void SetRecordText(char* field, std::size_t fieldSize, std::string_view text) {
  if (fieldSize == 0) return;
  std::string_view kept = CutUtf8(text, fieldSize - 1);
  std::memcpy(field, kept.data(), kept.size());
  std::memset(field + kept.size(), 0, fieldSize - kept.size());
}

}  // namespace velto

/*
 * Goes through the text once, by single bytes or two-byte characters: ASCII capitals become lower
 * case, characters in the table's range are replaced by their entry, and the rest is copied as it
 * stands. A broken or cut-off sequence is copied too, so it does not end the walk.
 */
#include "gallery/finding/SearchFold.h"

#include <cstddef>

namespace velto {

namespace {

constexpr char32_t kFirstFolded = 0xC0;
// U+00C0 to U+017F: each letter's base, lower case.
constexpr const char* kFolded[] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "×", "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "÷", "o", "u", "u", "u", "u", "y", "th", "y",
    "a", "a", "a", "a", "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",
    "d", "d", "e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",
    "g", "g", "g", "g", "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",
    "i", "i", "ij", "ij", "j", "j", "k", "k", "q", "l", "l", "l", "l", "l", "l", "l",
    "l", "l", "l", "n", "n", "n", "n", "n", "n", "n", "Ŋ", "ŋ", "o", "o", "o", "o",
    "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s",
    "s", "s", "t", "t", "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",
    "u", "u", "u", "u", "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s",};
constexpr char32_t kPastFolded = kFirstFolded + sizeof kFolded / sizeof kFolded[0];

}  // namespace

std::string FoldForSearch(std::string_view text) {
  std::string folded;
  // Enough for the whole result: a two-byte letter is replaced by at most two bytes, as "æ" by
  // "ae".
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      folded += lead >= 'A' && lead <= 'Z' ? static_cast<char>(lead + ('a' - 'A')) : static_cast<char>(lead);
      ++i;
      continue;
    }
    // Only two-byte sequences reach the folded range.
    if ((lead & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // "é" is the bytes C3 A9: 3 shifted by six bits is C0, and with 29 from the second byte it
      // makes E9 (all hex), entry 41 of the table, "e".
      const char32_t code = (static_cast<char32_t>(lead & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      if (code >= kFirstFolded && code < kPastFolded) folded += kFolded[code - kFirstFolded];
      else folded.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    // Longer sequences pass here byte by byte; their later bytes never look like a lead.
    folded += text[i++];
  }
  return folded;
}

}  // namespace velto

/*
 * Searches text for names that start with the prefix and overwrites their values with spaces in
 * place. The character before a name tells the element form from the attribute form. The text
 * keeps its length throughout, so positions found earlier stay valid and a caller can compare it
 * byte by byte with the original.
 */
#include "gallery/media/position/XmpPosition.h"

#include <string_view>

namespace velto {

namespace {

constexpr std::string_view kPrefix = "exif:GPS";

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Covers from up to but not including to; line breaks are kept.
void Blank(std::string& text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') text[i] = ' ';
  }
}

}  // namespace

bool BlankXmpPosition(std::string& text) {
  bool found = false;
  for (std::size_t at = text.find(kPrefix); at != std::string::npos; at = text.find(kPrefix, at + 1)) {
    std::size_t end = at + kPrefix.size();
    while (end < text.size() && IsNameChar(text[end])) ++end;
    // A closing tag has a slash before the name, so it takes the attribute path and is passed over
    // there for want of an equals sign.
    const bool element = at > 0 && text[at - 1] == '<';
    if (element) {
      // Up to the next tag: nested markup (an rdf:Seq) keeps its tags,
      // and its text is met again as the loop walks on.
      const std::size_t open = text.find('>', end);
      // An element closed within its own tag holds no text to blank.
      if (open == std::string::npos || text[open - 1] == '/') continue;
      std::size_t close = open + 1;
      while (close < text.size()) {
        const std::size_t next = text.find('<', close);
        const std::size_t stop = next == std::string::npos ? text.size() : next;
        Blank(text, close, stop);
        // A closing tag ends the walk, while an opening one is stepped over and the text behind it
        // blanked too.
        if (next == std::string::npos || text.compare(next, 2, "</") == 0) break;
        const std::size_t tagEnd = text.find('>', next);
        if (tagEnd == std::string::npos) break;
        close = tagEnd + 1;
      }
      found = true;
      continue;
    }
    std::size_t equals = end;
    while (equals < text.size() && (text[equals] == ' ' || text[equals] == '\t' || text[equals] == '\n' ||
                                    text[equals] == '\r'))
      ++equals;
    if (equals >= text.size() || text[equals] != '=') continue;
    std::size_t quote = equals + 1;
    while (quote < text.size() && (text[quote] == ' ' || text[quote] == '\t')) ++quote;
    if (quote >= text.size() || (text[quote] != '"' && text[quote] != '\'')) continue;
    // The value ends at the same kind of quote that opened it; in "37,20.1N" the 8 characters
    // between the quotes become 8 spaces.
    const std::size_t closing = text.find(text[quote], quote + 1);
    if (closing == std::string::npos) continue;
    Blank(text, quote + 1, closing);
    found = true;
  }
  return found;
}

}  // namespace velto

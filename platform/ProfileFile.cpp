/*
 * Looks up and edits INI text held in memory. Both public calls that take a text cut it into lines
 * by offset, let FindKey locate the section and key, and work from those offsets. The edit copies
 * the text around one spot instead of rebuilding it, which is how comments, blanks and line breaks
 * survive. The internal views point into the caller's text, while the results are copies.
 */
#include "platform/ProfileFile.h"

#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Trim.h"

namespace velto {

namespace {

struct Line {
  std::size_t start;    // first byte of the line
  std::size_t end;      // byte after its content, before the line break
  std::size_t next;     // first byte of the next line
};

// A last line without a break still counts, and a break at the very end adds no empty line.
// "a\r\nb" gives {0, 1, 3} and {3, 4, 4}; empty text gives no lines.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    std::size_t next = feed == std::string_view::npos ? text.size() : feed + 1;
    std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back({start, end, next});
    start = next;
  }
  return lines;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  std::size_t close = trimmed.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // The first byte is '[', so close is at least 1 and the length cannot wrap; "[]" yields an empty
  // name.
  return TrimBlanks(trimmed.substr(1, close - 1));
}

struct Entry {
  std::string_view key;
  std::size_t valueStart;  // offset of the value's first byte within the text
  std::string_view value;
};

std::optional<Entry> EntryOf(std::string_view text, const Line& line) {
  std::string_view content = text.substr(line.start, line.end - line.start);
  std::string_view trimmed = TrimBlanks(content);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view rawValue = content.substr(equals + 1);
  std::string_view value = TrimBlanks(rawValue);
  // Only blanks precede the value in rawValue, so find hits its first byte: in "k = v" equals is
  // 2, and 2 + 1 + 1 gives offset 4. An empty value starts right after the "=".
  std::size_t valueStart = line.start + equals + 1 + (value.empty() ? 0 : rawValue.find(value.front()));
  return Entry{TrimBlanks(content.substr(0, equals)), valueStart, value};
}

// Where a key of a section lies: the lines of the section and the key's line.
struct Place {
  bool sectionFound = false;
  std::size_t sectionEnd = 0;  // index of the first line after the section
  std::size_t lastContent = 0; // index of the section's last non-blank line
  std::optional<std::size_t> keyLine;
};

// In the section found, the first matching key wins; later duplicates of the section or key are
// ignored.
Place FindKey(std::string_view text, const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    auto name = SectionName(text.substr(lines[i].start, lines[i].end - lines[i].start));
    if (name && EqualsNoCase(*name, section)) break;
  }
  if (i == lines.size()) return place;
  place.sectionFound = true;
  // The header counts as content, so a key added to an empty section lands right below it.
  place.lastContent = i;
  for (++i; i < lines.size(); ++i) {
    std::string_view content = text.substr(lines[i].start, lines[i].end - lines[i].start);
    if (SectionName(content)) break;
    if (!TrimBlanks(content).empty()) place.lastContent = i;
    auto entry = EntryOf(text, lines[i]);
    if (!place.keyLine && entry && EqualsNoCase(entry->key, key)) place.keyLine = i;
  }
  place.sectionEnd = i;
  return place;
}

// The first line break decides for the whole text; without one it is "\n".
std::string_view LineBreakOf(std::string_view text) {
  std::size_t feed = text.find('\n');
  return feed != std::string_view::npos && feed > 0 && text[feed - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

std::optional<std::string> ProfileValue(std::string_view text, std::string_view section, std::string_view key) {
  std::vector<Line> lines = SplitLines(text);
  Place place = FindKey(text, lines, section, key);
  if (!place.keyLine) return std::nullopt;
  // keyLine is set only for a line that EntryOf could parse, so the result needs no check.
  return std::string(EntryOf(text, lines[*place.keyLine])->value);
}

std::string ProfileWithValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  std::vector<Line> lines = SplitLines(text);
  Place place = FindKey(text, lines, section, key);
  std::string_view lineBreak = LineBreakOf(text);
  std::string result;

  if (place.keyLine) {
    const Line& line = lines[*place.keyLine];
    Entry entry = *EntryOf(text, line);
    result.append(text.substr(0, entry.valueStart));
    result.append(value);
    result.append(text.substr(entry.valueStart + entry.value.size()));
    return result;
  }

  std::string newLine = std::string(key) + "=" + std::string(value) + std::string(lineBreak);
  if (place.sectionFound) {
    const Line& after = lines[place.lastContent];
    // Blank lines that end the section stay below the new key: in "[A]\nx=1\n\n[B]" the last
    // content line ends at offset 8, and the new line goes in there.
    result.append(text.substr(0, after.next));
    if (result.back() != '\n') result.append(lineBreak);  // the section ended the text without a line break
    result.append(newLine);
    result.append(text.substr(after.next));
    return result;
  }

  result.append(text);
  if (!result.empty() && result.back() != '\n') result.append(lineBreak);
  result.append("[").append(section).append("]").append(lineBreak);
  result.append(newLine);
  return result;
}

// ProfileWithValue does not test its arguments, so this check belongs before it. A key starting
// with ";" is refused because EntryOf would skip the line as a comment. An empty value is allowed.
bool IsValidProfileEntry(std::string_view section, std::string_view key, std::string_view value) {
  auto breaksLine = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
  if (TrimBlanks(section).empty() || TrimBlanks(key).empty()) return false;
  if (breaksLine(section) || breaksLine(key) || breaksLine(value)) return false;
  if (section.find(']') != std::string_view::npos) return false;
  if (key.find('=') != std::string_view::npos || TrimBlanks(key).front() == '[' || TrimBlanks(key).front() == ';') return false;
  return true;
}

}  // namespace velto

/*
 * Splits the text at spaces and tabs, then fits each lower-case word as a year, a month's name or
 * a year and month joined by a separator. The parts gather in one TakenSpan, where zero means not
 * given yet; a part given twice makes the whole text no date.
 */
#include "gallery/finding/SearchDates.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/AsciiCase.h"

namespace velto {

namespace {

// Years a camera's clock may sensibly read; other numbers of four digits
// are more likely parts of file names.
constexpr int kFirstYear = 1826;
constexpr int kLastYear = 2199;

constexpr std::array<const char*, 12> kMonths = {"january", "february", "march",     "april",   "may",      "june",
                                                 "july",    "august",   "september", "october", "november", "december"};

std::optional<int> Number(std::string_view text, std::size_t minDigits, std::size_t maxDigits) {
  if (text.size() < minDigits || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<int> Year(std::string_view text) {
  std::optional<int> year = Number(text, 4, 4);
  if (!year || *year < kFirstYear || *year > kLastYear) return std::nullopt;
  return year;
}

// A month's name, or its first three letters or more.
int MonthNamed(const std::string& word) {
  // Two letters can fit two months, as "ma" does March and May; three tell all twelve apart, so
  // "jun" gives 6 and "jul" 7.
  if (word.size() < 3) return 0;
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    if (std::string_view(kMonths[m]).starts_with(word)) return static_cast<int>(m) + 1;
  }
  return 0;
}

}  // namespace

std::optional<TakenSpan> TakenSpanOf(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    // Spaces in a row give an empty stretch, which is no word.
    if (end > at) words.push_back(AsciiLower(std::string(text.substr(at, end - at))));
    at = end + 1;
  }
  TakenSpan span;
  for (const std::string& word : words) {
    const std::size_t separator = word.find_first_of("-/");
    if (separator != std::string::npos) {
      std::optional<int> year = Year(std::string_view(word).substr(0, separator));
      // Everything after the first separator must be the month: "2022-07" gives 7, while
      // "2022-07-15" leaves "07-15", too long for two digits, and the text is refused.
      std::optional<int> month = Number(std::string_view(word).substr(separator + 1), 1, 2);
      if (!year || !month || *month < 1 || *month > 12 || span.year || span.month) return std::nullopt;
      span = {*year, *month};
    } else if (std::optional<int> year = Year(word)) {
      if (span.year) return std::nullopt;
      span.year = *year;
    } else if (const int month = MonthNamed(word)) {
      if (span.month) return std::nullopt;
      span.month = month;
    } else {
      return std::nullopt;
    }
  }
  // A month alone, or an empty text, names no span.
  if (!span.year) return std::nullopt;
  return span;
}

}  // namespace velto

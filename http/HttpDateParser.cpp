#include "http/HttpDateParser.h"

#include <algorithm>
#include <cctype>

#include "platform/AsciiCase.h"

namespace velto {

namespace {

struct Field {
  std::size_t position;
  std::size_t width;
};

struct DateLayout {
  Field day, month, year, hour, minute, second;
};

// Leading blanks are skipped; every further character of the field counts as
// a digit, as browsers have always been read. A field past the end is shorter.
int ReadNumber(const std::string& text, Field field) {
  std::size_t end = std::min(text.size(), field.position + field.width);
  std::size_t i = field.position;
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  int value = 0;
  for (; i < end; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// 1 to 12; any other text gives 13, which the calendar carries into January.
int ReadMonth(const std::string& text, Field field) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  if (field.position + 3 > text.size()) return 13;
  for (int month = 0; month < 12; ++month) {
    if (EqualsNoCase(std::string_view(text).substr(field.position, 3), kMonths[month])) return month + 1;
  }
  return 13;
}

}  // namespace

bool ParseHttpDate(const std::string& text, std::time_t& out) {
  if (text.size() < 4) return false;
  DateLayout layout;
  bool twoDigitYear = false;
  if (text[3] == ' ') {
    layout = {{8, 2}, {4, 3}, {20, 4}, {11, 2}, {14, 2}, {17, 2}};
  } else if (text[3] == ',') {
    layout = {{5, 2}, {8, 3}, {12, 4}, {17, 2}, {20, 2}, {23, 2}};
  } else {
    std::size_t i = text.find(", ");
    if (i == std::string::npos) return false;
    layout = {{i + 2, 2}, {i + 5, 3}, {i + 9, 2}, {i + 12, 2}, {i + 15, 2}, {i + 18, 2}};
    twoDigitYear = true;
  }

  int year = ReadNumber(text, layout.year);
  if (twoDigitYear) year += year > 50 ? 1900 : 2000;
  if (year == 0) return false;
  int minute = ReadNumber(text, layout.minute);

  struct tm fields {};
  fields.tm_mday = ReadNumber(text, layout.day);
  fields.tm_mon = ReadMonth(text, layout.month) - 1;
  fields.tm_year = year - 1900;
  fields.tm_hour = ReadNumber(text, layout.hour);
  fields.tm_min = minute;
  fields.tm_sec = ReadNumber(text, layout.second);
  std::time_t time = timegm(&fields);
  // timegm carries fields that are out of range; a changed minute shows one.
  if (fields.tm_min != minute) return false;
  out = time;
  return true;
}

}  // namespace velto

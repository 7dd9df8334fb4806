/*
 * Breaks a Unix time into UTC fields and prints them with its own English day and month names, so
 * neither locale nor time zone changes the text.
 */
#include "gallery/GmtDate.h"

#include <cstdio>

namespace velto {

std::string FormatGmtDate(std::time_t when) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm fields{};
  // A time whose year does not fit tm's int gives an empty text.
  if (!gmtime_r(&when, &fields)) return {};
  char buffer[64];  // 29 characters for any four-digit year
  std::snprintf(buffer, sizeof buffer, "%s, %02d %s %4d %02d:%02d:%02d GMT", kDays[fields.tm_wday],
                fields.tm_mday, kMonths[fields.tm_mon], fields.tm_year + 1900, fields.tm_hour,
                fields.tm_min, fields.tm_sec);
  return buffer;
}

}  // namespace velto

#include "platform/GmtDate.h"

#include <cstdio>

namespace velto {

std::string FormatGmtDate(std::time_t when) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm fields{};
  if (!gmtime_r(&when, &fields)) return {};
  char buffer[64];  // 29 characters for any four-digit year
  std::snprintf(buffer, sizeof buffer, "%s, %02d %s %4d %02d:%02d:%02d GMT", kDays[fields.tm_wday],
                fields.tm_mday, kMonths[fields.tm_mon], fields.tm_year + 1900, fields.tm_hour,
                fields.tm_min, fields.tm_sec);
  return buffer;
}

std::string HttpDate(const std::time_t* time) {
  // A connection asks for the same second (its Date, a file's Last-Modified)
  // again and again; formatting it costs more than remembering it.
  struct Formatted {
    std::time_t when = -1;
    std::string text;
  };
  thread_local Formatted now, given;
  Formatted& slot = time ? given : now;
  std::time_t when = time ? *time : std::time(nullptr);
  if (slot.when != when || slot.text.empty()) {
    slot.text = FormatGmtDate(when);
    slot.when = when;
  }
  return slot.text;
}

}  // namespace velto

#pragma once
// The album index's strip of photos taken on today's month and day in
// earlier years, grouped by year, latest first ("1 year ago", "3 years
// ago"). Read from the media index; nothing without one.

#include <string>

#include "gallery/Site.h"

namespace velto {

// A calendar day as the person at the album reads it.
struct CalendarDay {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

// Today on this computer's clock and time zone.
CalendarDay LocalToday();

// The strip for the day, empty when no photo of an album was taken on its
// month and day in an earlier year.
std::string OnThisDayStrip(const CSite& site, const CalendarDay& today);

}  // namespace velto

// Album ids: UTC month to millisecond, no year, and nothing unique about them.

#include <gtest/gtest.h>

#include <regex>

#include "catalogue/AlbumId.h"

namespace velto {
namespace {

using namespace std::chrono;

// Builds fixed UTC time points and compares the ids NewAlbumId makes from them with known text;
// the call without a time can only be held against a pattern.
sys_time<microseconds> At(int year, unsigned month, unsigned day, int h, int m, int s, int ms, int us = 0) {
  return sys_days(std::chrono::year(year) / month / day) + hours(h) + minutes(m) + seconds(s) + milliseconds(ms) +
         microseconds(us);
}

TEST(AlbumId, IsMonthToMillisecondInUtc) {
  // Milliseconds are padded to five digits, so 42 ends the id as 00042.
  EXPECT_EQ(NewAlbumId(At(2026, 12, 17, 15, 5, 3, 42)), "1217150503_00042");
  EXPECT_EQ(NewAlbumId(At(2027, 1, 2, 3, 4, 5, 999)), "0102030405_00999");
  EXPECT_EQ(NewAlbumId(At(2026, 2, 28, 23, 59, 59, 0)), "0228235959_00000");
  EXPECT_TRUE(std::regex_match(NewAlbumId(), std::regex("[01][0-9][0-3][0-9][0-2][0-9][0-5][0-9]{3}_00[0-9]{3}")));
}

TEST(AlbumId, SameMillisecondOfAnyYearGivesTheSameId) {
  const std::string id = NewAlbumId(At(2026, 12, 17, 15, 5, 3, 42, 100));
  // Microseconds are cut, not rounded: 42.1 ms and 42.9 ms both give 00042.
  EXPECT_EQ(NewAlbumId(At(2026, 12, 17, 15, 5, 3, 42, 900)), id);
  EXPECT_EQ(NewAlbumId(At(2031, 12, 17, 15, 5, 3, 42)), id);
  EXPECT_NE(NewAlbumId(At(2026, 12, 17, 15, 5, 3, 43)), id);
}

}  // namespace
}  // namespace velto

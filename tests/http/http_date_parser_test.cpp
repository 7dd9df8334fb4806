#include "http/HttpDateParser.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(HttpDateParserTest, ReadsTheThreeForms) {
  struct Case {
    const char* text;
    std::time_t time;
  } cases[] = {
      {"sun, 06 nov 1994 08:49:37 gmt", 784111777},
      {"sun nov  6 08:49:37 1994", 784111777},
      {"sunday, 06-nov-94 08:49:37 gmt", 784111777},
      {"sunday, 06-nov-07 08:49:37 gmt", 1194338977},   // two digits up to 50 are this century
      {"sunday, 06-nov-50 08:49:37 gmt", 2551337377},
      {"tuesday, 06-nov-51 08:49:37 gmt", -572886623},  // above 50 the last one
      {"sun, 06 NOV 1994 08:49:37 gmt", 784111777},     // month names in any case
      {"sun, 06 nov 1994 08:49:37", 784111777},         // nothing is read after the seconds
      {"sun, 06 xyz 1994 08:49:37 gmt", 789382177},     // an unknown month is the 13th: January next year
  };
  for (const Case& c : cases) {
    std::time_t time = 0;
    EXPECT_TRUE(ParseHttpDate(c.text, time)) << c.text;
    EXPECT_EQ(time, c.time) << c.text;
  }
}

TEST(HttpDateParserTest, RefusesDatesThatCannotBeRead) {
  for (const char* text : {
           "",
           "sun",
           "sunday 06-nov-94 08:49:37 gmt",  // the RFC 850 form needs ", "
           "sun, 06 nov 0000 08:49:37 gmt",  // year 0
           "sun, 06 nov 1994 08:61:37 gmt",  // minute out of range
           "sun, 06 nov 1994 08:49:75 gmt",  // seconds that carry into the minute
           "sun nov  6 08:49:37",            // no year
       }) {
    std::time_t time = 12345;
    EXPECT_FALSE(ParseHttpDate(text, time)) << text;
    EXPECT_EQ(time, 12345) << text;
  }
}

}  // namespace
}  // namespace velto

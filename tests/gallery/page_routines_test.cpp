/*
 * Calls the router's static text routines with literal input: looking up a query parameter or
 * cookie, choosing a style sheet and formatting a cookie's expiry date. The two lookups share one
 * row type and one contract, which is that the result tells whether the name was found and the
 * output is written only then. Most of the tests run a table of independent rows, so a new case is
 * usually one more row.
 */
#include <gtest/gtest.h>

#include <string>

#include "gallery/GalleryRouter.h"
#include "gallery/Templates.h"

namespace velto {
namespace {

using Router = CGalleryRouter;

// The name includes its equals sign. When found is false, value is not compared.
struct Lookup {
  const char* text;
  const char* name;
  bool found;
  const char* value;
};

TEST(PageRoutinesTest, QueryParameters) {
  const Lookup cases[] = {
      {"sort=1&amp;action=lt", "action=", true, "lt"},
      {"sort=1&amp;action=lt", "sort=", true, "1"},
      {"sort=1&amp;action=lt", "page=", false, ""},
      {"page=2&sort=1&amp;action=lt", "page=", true, "2"},
      {"page=2&sort=1&amp;action=lt", "sort=", true, "1"},
      {"page=2&sort=1&amp;action=lt", "action=", true, "lt"},
      {"action=dv&amp;aimg=dv_3", "aimg=", true, "dv_3"},
      {"action=dv&amp;aimg=dv_3", "action=", true, "dv"},
      // Found neither first nor after "&": the value is the rest of the query.
      {"a=1&amp;css=red&x=2", "css=", true, "red&x=2"},
      {"css=", "css=", true, ""},
      {"CSS=red", "css=", false, ""},
      {"/", "action=", false, ""},
      {"/", "css=", false, ""},
  };
  for (const Lookup& c : cases) {
    // A marker that no row expects as a value, so a failed lookup that clears or overwrites the
    // output is noticed.
    std::string value = "before";
    EXPECT_EQ(Router::GetQueryParam(c.text, c.name, value), c.found) << c.text << " " << c.name;
    EXPECT_EQ(value, c.found ? c.value : "before") << c.text << " " << c.name;
  }
}

// A cookie that is present but empty counts as found, unlike one that is absent.
TEST(PageRoutinesTest, Cookies) {
  const Lookup cases[] = {
      {"pagetype=all; fwcssid=green", "fwcssid=", true, "green"},
      {"pagetype=all; fwcssid=green", "pagetype=", true, "all"},
      {"fwcssid=red", "fwcssid=", true, "red"},
      {"fwcssid=; pagetype=all", "fwcssid=", true, ""},
      {"pagetype=all", "fwcssid=", false, ""},
      {"", "fwcssid=", false, ""},
  };
  for (const Lookup& c : cases) {
    std::string value = "before";
    EXPECT_EQ(Router::GetCookieValue(c.text, c.name, value), c.found) << c.text << " " << c.name;
    EXPECT_EQ(value, c.found ? c.value : "before") << c.text << " " << c.name;
  }
}

// A known theme in the query wins, then a known one in the cookie, then blue. With css=pink and
// cookie red the sheet is ts_red.css; with pink in both it is ts_blue.css.
TEST(PageRoutinesTest, ThemeChoice) {
  struct Case {
    const char* query;
    const char* cookie;
    const char* sheet;
  };
  const Case cases[] = {
      {"css=Green", "red", "ts_green.css"},
      {"css=pink", "red", "ts_red.css"},
      {"/", "", "ts_blue.css"},
      {"css=", "ORANGE", "ts_orange.css"},
      {"css=white", "", "ts_white.css"},
      {"css=pink", "pink", "ts_blue.css"},
      {"page=2&css=red", "", "ts_red.css"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Router::ChooseStyleSheet(c.query, c.cookie), c.sheet) << c.query << " / " << c.cookie;
  }
  EXPECT_EQ(Router::ThemeStyleSheet("BLUE"), "ts_blue.css");
  // Case is ignored but spaces are not trimmed, and an unknown name gives an empty string rather
  // than the blue default.
  EXPECT_EQ(Router::ThemeStyleSheet("blue "), "");
  EXPECT_EQ(Router::ThemeStyleSheet(""), "");
}

TEST(PageRoutinesTest, CookieExpiry) {
  const std::time_t mondayNoon = 1167652800;  // Mon, 01 Jan 2007 12:00:00 UTC
  // 604800 seconds are seven days, so only the day moves, from 1 to 8 January.
  EXPECT_EQ(Router::CookieExpiry(604800, mondayNoon), "Mon, 08 Jan 2007 12:00:00 GMT");
  EXPECT_EQ(Router::CookieExpiry(-1, mondayNoon), "Mon, 01 Jan 2007 11:59:59 GMT");
  // No time is given here, so only the length is compared: "Mon, 08 Jan 2007 12:00:00 GMT" has 29
  // characters.
  EXPECT_EQ(Router::CookieExpiry(0).size(), 29u);
}

}  // namespace
}  // namespace velto

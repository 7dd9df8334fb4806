// "name=value" pairs of forms and cookies: a pair is found by its whole
// name, never inside another's, and the first of its name wins.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gallery/NameValuePairs.h"

namespace velto {
namespace {

TEST(NameValuePairs, APairIsFoundByItsWholeNameOnly) {
  struct Case {
    const char* list;
    char separator;
    std::optional<std::string_view> value;
  };
  const Case cases[] = {
      {"tag=sea", '&', "sea"},
      {"a=1&tag=sea&tag=sky", '&', "sea"},
      {"xtag=sea&tag=sky", '&', "sky"},      // a longer name that ends in it
      {"tags=sea", '&', std::nullopt},       // one that begins with it
      {"tag", '&', std::nullopt},            // a name without "="
      {"tag=", '&', ""},
      {"a=1&tag=x=y", '&', "x=y"},           // the value runs to the separator
      {"a=1; tag=sea", '&', std::nullopt},   // another list's separator
      {" tag=sea", '&', std::nullopt},       // forms carry no spaces between pairs
      {"a=1; tag=sea", ';', "sea"},          // a Cookie header does
      {"a=1;   tag=sea;tag=sky", ';', "sea"},
      {"a=tag=sea", ';', std::nullopt},      // inside another pair's value
      {"", '&', std::nullopt},
      {"&&tag=sea&", '&', "sea"},
  };
  for (const Case& c : cases) EXPECT_EQ(PairValue(c.list, c.separator, "tag"), c.value) << c.list;
}

TEST(NameValuePairs, EveryPairOfTheNameIsVisitedUntilOneIsTaken) {
  std::vector<std::string> seen;
  const bool taken = AnyPairValue("g=old; x=1; g=good; g=late", ';', "g", [&seen](std::string_view value) {
    seen.emplace_back(value);
    return value == "good";
  });
  EXPECT_TRUE(taken);
  EXPECT_EQ(seen, (std::vector<std::string>{"old", "good"}));
  EXPECT_FALSE(AnyPairValue("g=old", ';', "g", [](std::string_view) { return false; }));
}

}  // namespace
}  // namespace velto

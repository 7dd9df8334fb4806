// The warmer's count of the photos that hold each stem of the cache's
// names: a stem is let go by its last holder only, however the holds and
// releases of one change come together.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gallery/thumbnails/StemCounts.h"

namespace velto::test {
namespace {

using Stems = std::vector<std::string>;

TEST(StemCounts, AStemIsFreedByItsLastHolderOnly) {
  struct Case {
    const char* what;
    Stems held;
    Stems released;
    Stems freed;
    Stems stillHeld;
  };
  const Case cases[] = {
      {"one holder", {"a", "b"}, {"a"}, {"a"}, {"b"}},
      {"two holders, one goes", {"a", "a", "b"}, {"a"}, {}, {"a", "b"}},
      {"both go in one change", {"a", "a"}, {"a", "a"}, {"a"}, {}},
      {"never held", {"a"}, {"z"}, {}, {"a"}},
      {"released more often than held", {"a"}, {"a", "a"}, {"a"}, {}},
      {"many at once, out of order", {"c", "a", "b", "a", "d"}, {"d", "a", "c"}, {"d", "c"}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    CStemCounts counts;
    for (const std::string& stem : c.held) counts.Hold(stem);
    Stems freed = counts.Release(c.released);
    std::sort(freed.begin(), freed.end());
    Stems expected = c.freed;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(freed, expected) << c.what;
    for (const std::string& stem : c.stillHeld) EXPECT_TRUE(counts.Holds(stem)) << c.what << ": " << stem;
    for (const std::string& stem : c.freed) EXPECT_FALSE(counts.Holds(stem)) << c.what << ": " << stem;
  }
}

TEST(StemCounts, HoldsTakenBetweenLooksCountAndAClearForgetsThemAll) {
  CStemCounts counts;
  counts.Hold("a");
  EXPECT_TRUE(counts.Holds("a"));
  // Held again after a look, then let go once: the earlier hold remains.
  counts.Hold("a");
  counts.Hold("b");
  EXPECT_TRUE(counts.Release({"a"}).empty());
  EXPECT_TRUE(counts.Holds("a"));
  EXPECT_TRUE(counts.Holds("b"));
  EXPECT_FALSE(counts.Holds("c"));
  counts.Clear();
  EXPECT_FALSE(counts.Holds("a"));
  EXPECT_TRUE(counts.Release({"b"}).empty());
}

}  // namespace
}  // namespace velto::test

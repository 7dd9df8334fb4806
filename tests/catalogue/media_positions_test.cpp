// The map's reads of the media index on a real catalogue file: positions
// of an album's tree only, rounded to millionths of a degree; a box's
// files counted in full, then paged newest first however many it holds;
// and a catalogue made before the position index gains it.

#include <algorithm>

#include "catalogue/MediaIndex.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

// These tests write small folders into a real catalogue through WriteFolder and read them back
// through the map's two queries, Positions and PositionedIn. Expected values are worked out by
// hand, so a wrong rounding, a leaked neighbour folder or a page cut in the wrong place shows up
// as a plain mismatch. The last test goes behind the index with direct SQL on the same file, to
// take the position index away and see it return.
MediaRow Placed(const std::string& name, double latitude, double longitude, std::int64_t taken) {
  MediaRow row;
  row.name = name;
  row.size = 100;
  row.writeTime = 1;
  row.takenSeconds = taken;
  row.position = std::make_pair(latitude, longitude);
  return row;
}

std::vector<std::string> PathsOf(const std::vector<PositionedFile>& files) {
  std::vector<std::string> paths;
  for (const PositionedFile& file : files) paths.push_back(file.path);
  return paths;
}

class MediaPositionsTest : public CatalogueTest {
 protected:
  CMediaIndex index{catalog};
};

TEST_F(MediaPositionsTest, ATreesPositionsAreItsOwnRoundedToMillionths) {
  // This row keeps its position unset, so its absence from the pairs expected below shows that
  // files without a position are left out.
  MediaRow plain;
  plain.name = "kitchen.jpg";
  ASSERT_EQ(
      index.WriteFolder({"a1", ""}, {Placed("top.jpg", 48.8566136, 2.3522219, 1), plain}, {}, {"day", "daybreak"}),
      kCatalogOk);
  // Both numbers tell rounding from cutting off: -33868799.9 millionths must become -33868800, and
  // 151209295.6 must become 151209296.
  ASSERT_EQ(index.WriteFolder({"a1", "day"}, {Placed("in.jpg", -33.8687999, 151.2092956, 2)}, {}, {}), kCatalogOk);
  // Beside "day", its name starting the same.
  ASSERT_EQ(index.WriteFolder({"a1", "daybreak"}, {Placed("beside.jpg", 10, -0.0000006, 3)}, {}, {}), kCatalogOk);
  ASSERT_EQ(index.WriteFolder({"a2", ""}, {Placed("other.jpg", 1, 1, 4)}, {}, {}), kCatalogOk);

  auto positions = [&](const MediaFolder& tree) {
    std::vector<MediaPosition> found;
    EXPECT_EQ(index.Positions(tree, found), kCatalogOk);
    std::vector<std::pair<int, int>> pairs;
    for (const MediaPosition& p : found) pairs.emplace_back(p.latitude, p.longitude);
    // The pairs are sorted here, so the test does not depend on the order in which Positions
    // returns them.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  };
  using Pairs = std::vector<std::pair<int, int>>;
  EXPECT_EQ(positions({"a1", ""}), (Pairs{{-33868800, 151209296}, {10000000, -1}, {48856614, 2352222}}));
  // Matching "day" as a bare prefix would also bring in daybreak's (10000000, -1), where -0.6
  // millionths has rounded away from zero.
  EXPECT_EQ(positions({"A1", "day"}), (Pairs{{-33868800, 151209296}})) << "the album's key in any case";
  EXPECT_EQ(positions({"a2", ""}), (Pairs{{1000000, 1000000}}));
  // An album with nothing in it still reads as kCatalogOk with an empty list, as the helper's own
  // check requires.
  EXPECT_EQ(positions({"a3", ""}), Pairs{});
}

TEST_F(MediaPositionsTest, ABoxCountsAllItHoldsAndPagesThemNewestFirst) {
  // 300 photos on one spot and 300 a millionth of a degree east, taken in
  // an order unlike their names; one far away.
  std::vector<MediaRow> rows;
  for (int i = 0; i < 300; ++i) {
    // 7919 leaves 119 over 300, which shares no factor with 300, so the times 0 to 299 each occur
    // once and no tie blurs the order. For i = 121 the product 14399 leaves 299, making on-1121
    // the newest on this spot.
    rows.push_back(Placed("on-" + std::to_string(1000 + i) + ".jpg", 45, 7, (i * 7919) % 300));
    rows.push_back(Placed("east-" + std::to_string(1000 + i) + ".jpg", 45, 7.000001, 1000 + i));
  }
  rows.push_back(Placed("far.jpg", -45, -7, 5000));
  ASSERT_EQ(index.WriteFolder({"a1", ""}, rows, {}, {}), kCatalogOk);

  struct Case {
    PositionBox box;
    std::size_t from, limit;
    std::size_t found;
    std::vector<std::string> first;  // the page's first paths
    std::size_t pageSize;
  };
  // A box of one point finds its 300 files, so the edges belong to the box. Starting at 299 of 600
  // gives the oldest eastern file and then the newest of the spot, and starting at 700 of 601
  // gives an empty page with the count still full.
  const Case cases[] = {
      {{45000000, 7000000, 45000000, 7000000}, 0, 3, 300, {"on-1121.jpg", "on-1242.jpg", "on-1063.jpg"}, 3},
      {{45000000, 7000000, 45000000, 7000000}, 297, 10, 300, {"on-1058.jpg", "on-1179.jpg", "on-1000.jpg"}, 3},
      {{45000000, 7000000, 45000000, 7000001}, 0, 2, 600, {"east-1299.jpg", "east-1298.jpg"}, 2},
      {{45000000, 7000000, 45000000, 7000001}, 299, 2, 600, {"east-1000.jpg", "on-1121.jpg"}, 2},
      {{45000000, 7000002, 45000000, 7000009}, 0, 5, 0, {}, 0},
      {{-90000000, -180000000, 90000000, 180000000}, 0, 1, 601, {"far.jpg"}, 1},
      {{-90000000, -180000000, 90000000, 180000000}, 700, 5, 601, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<PositionedFile> files;
    std::size_t found = 0;
    ASSERT_EQ(index.PositionedIn({"a1", ""}, c.box, c.from, c.limit, files, found), kCatalogOk);
    EXPECT_EQ(found, c.found) << c.box.south << "," << c.box.west << " from " << c.from;
    // The loop below stops at the shorter list, so a page that came back too short is caught here.
    EXPECT_EQ(files.size(), c.pageSize) << c.box.west << " from " << c.from;
    const std::vector<std::string> paths = PathsOf(files);
    for (std::size_t i = 0; i < c.first.size() && i < paths.size(); ++i)
      EXPECT_EQ(paths[i], c.first[i]) << c.box.west << " from " << c.from << " at " << i;
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end(), [](const PositionedFile& a, const PositionedFile& b) {
      return a.takenSeconds > b.takenSeconds;
    }));
  }
}

TEST_F(MediaPositionsTest, ACatalogueMadeBeforeThePositionIndexGainsIt) {
  ASSERT_EQ(index.WriteFolder({"a1", ""}, {Placed("old.jpg", 12.5, 13.25, 9)}, {}, {}), kCatalogOk);
  // As a catalogue of the release before the map left it.
  Sql(path, "DROP INDEX ix_media_position");
  // Without this check a DROP that did nothing would let the final count of 1 pass for the wrong
  // reason.
  ASSERT_EQ(Sql(path, "SELECT count(*) FROM sqlite_master WHERE name = 'ix_media_position'"),
            std::vector<std::string>{"0"});
  CMediaIndex reopened{catalog};
  std::vector<MediaPosition> positions;
  // The count is taken after this read, so the test holds whether the index is made at
  // construction or by the first query.
  ASSERT_EQ(reopened.Positions({"a1", ""}, positions), kCatalogOk);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].latitude, 12500000);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM sqlite_master WHERE name = 'ix_media_position'"),
            std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace velto::test

// The timeline's reads on a real catalogue file: one order across albums
// whose names differ in letter case, with files of one second in several of
// them; read from any key, each side, within a share link's folder or
// across every album, it is the same order cut at that key, and pages of
// two walk it whole; the years are found newest first, none twice.

#include <algorithm>
#include <ctime>

#include "catalogue/MediaIndex.h"
#include "catalogue/MediaTimeline.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

// The fixture writes the same eight files into three albums and reads the whole order once into
// `all`. One test pins the start of that order by hand; the next cuts `all` at each key and
// compares the pieces with what Timeline returns for the same scope, key and side. InScope and
// Expected restate the scope and side rules independently of the index, so a change to either rule
// has to be made there too. A larger album, the years and the lookup of a single key are tested on
// top of that data.
MediaRow Photo(const std::string& name, std::int64_t taken) {
  MediaRow row;
  row.name = name;
  row.size = 100;
  row.writeTime = 1;
  row.takenSeconds = taken;
  return row;
}

// The tm structure counts years from 1900 and months from 0. timegm reads the fields as UTC, so
// the expected times do not move with the time zone of the machine running the tests.
std::int64_t Utc(int year, int month, int day) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  return static_cast<std::int64_t>(timegm(&fields));
}

std::string Named(const TimelineKey& key) { return key.album + ":" + key.path; }

std::vector<std::string> Names(const std::vector<TimelineItem>& items) {
  std::vector<std::string> names;
  for (const TimelineItem& item : items) names.push_back(Named(item.key));
  return names;
}

// A missing folder and an empty one both mean the whole album. The added slash makes "x" take in
// x/y/b4.jpg but not xa/b5.jpg. Album names are compared exactly here, so scopes must spell them
// as they were written.
bool InScope(const TimelineScope& scope, const TimelineKey& key) {
  if (std::find(scope.albums.begin(), scope.albums.end(), key.album) == scope.albums.end()) return false;
  if (!scope.folder || scope.folder->empty()) return true;
  return key.path.starts_with(*scope.folder + "/");
}

class MediaTimelineTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // Five files in each album share this second, fifteen in all, so their order rests on album
    // and path alone.
    const std::int64_t burst = Utc(2022, 3, 3);
    // Albums "alpha" < "Beta" < "gamma" without regard to case, as SQLite
    // orders them; "x" and "xa" lie side by side, "x/y" below "x".
    for (const char* album : {"alpha", "Beta", "gamma"}) {
      Write(album, "", {Photo("top.jpg", Utc(2024, 7, 1)), Photo("b1.jpg", burst), Photo("b2.jpg", burst)});
      Write(album, "x", {Photo("b3.jpg", burst), Photo("old.jpg", Utc(2019, 12, 31))}, {"y"});
      Write(album, "x/y", {Photo("b4.jpg", burst), Photo("deep.jpg", Utc(2020, 6, 1))});
      Write(album, "xa", {Photo("b5.jpg", burst)});
    }
    ASSERT_EQ(index.Timeline(kAll, std::nullopt, TimelineSide::kOlder, 1000, all), kCatalogOk);
    // An ASSERT that fails inside Write leaves only Write, and SetUp carries on. This count of 3
    // albums times 8 files also catches rows that were written but are not read back.
    ASSERT_EQ(all.size(), 24u);
  }
  void Write(const std::string& album, const std::string& folder, const std::vector<MediaRow>& rows,
             const std::vector<std::string>& subfolders = {}) {
    std::vector<std::string> keep;
    for (const MediaRow& row : rows) keep.push_back(row.name);
    ASSERT_EQ(index.WriteFolder({album, folder}, rows, keep, subfolders), kCatalogOk);
  }
  // The whole order's files on one side of the key, within the scope.
  std::vector<std::string> Expected(const TimelineScope& scope, std::size_t at, TimelineSide side) {
    // `at` is a place in `all`, and the file there may lie outside the scope: the cut is still
    // made at it. For at = 3, kNewer takes places 0 to 2, kFromKey starts at 3 and kOlder at 4.
    std::vector<std::string> names;
    const std::size_t from = side == TimelineSide::kNewer ? 0 : side == TimelineSide::kOlder ? at + 1 : at;
    const std::size_t to = side == TimelineSide::kNewer ? at : all.size();
    for (std::size_t i = from; i < to; ++i)
      if (InScope(scope, all[i].key)) names.push_back(Named(all[i].key));
    return names;
  }

  const TimelineScope kAll{{"alpha", "Beta", "gamma"}, std::nullopt};
  CMediaIndex index{catalog};
  std::vector<TimelineItem> all;
};

TEST_F(MediaTimelineTest, TheOrderIsNewestFirstAndTiesKeepAlbumAndPathFalling) {
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i - 1].key.taken, all[i].key.taken) << i;
  const std::vector<std::string> names = Names(all);
  const std::vector<std::string> start(names.begin(), names.begin() + 8);
  // Byte order would put "alpha" after "Beta", so Beta coming second shows that case is ignored.
  // Within gamma's burst xa precedes x/y because 'a' is greater than '/' and paths run falling.
  EXPECT_EQ(start, (std::vector<std::string>{"gamma:top.jpg", "Beta:top.jpg", "alpha:top.jpg", "gamma:xa/b5.jpg",
                                             "gamma:x/y/b4.jpg", "gamma:x/b3.jpg", "gamma:b2.jpg", "gamma:b1.jpg"}));
}

TEST_F(MediaTimelineTest, FromEveryKeyEachSideIsTheOrderCutThere) {
  const std::vector<TimelineScope> scopes = {
      kAll, {{"Beta", "gamma"}, std::nullopt}, {{"Beta"}, ""}, {{"Beta"}, "x"}, {{"alpha"}, "x/y"}, {{"gamma"}, "xa"}};
  for (const TimelineScope& scope : scopes) {
    const std::string label = scope.albums.front() + (scope.folder ? " in '" + *scope.folder + "'" : " and more");
    for (std::size_t at = 0; at < all.size(); ++at) {
      for (TimelineSide side : {TimelineSide::kOlder, TimelineSide::kFromKey, TimelineSide::kNewer}) {
        std::vector<TimelineItem> items;
        const int result = index.Timeline(scope, all[at].key, side, 1000, items);
        const std::vector<std::string> expected = Expected(scope, at, side);
        // Unlike a position read, a timeline read with no files answers kNothingFound, which the
        // paging loops rely on to stop.
        EXPECT_EQ(result, expected.empty() ? kNothingFound : kCatalogOk);
        EXPECT_EQ(Names(items), expected)
            << label << " from " << Named(all[at].key) << " side " << static_cast<int>(side);
      }
    }
    // Pages of two, each from the last one's end, walk it whole.
    std::vector<std::string> walked;
    std::optional<TimelineKey> key;
    // Twelve pages hold all 24 files and a thirteenth read ends the walk; the bound of 30 stops a
    // walk that keeps repeating itself.
    for (int page = 0; page < 30; ++page) {
      std::vector<TimelineItem> items;
      if (index.Timeline(scope, key, TimelineSide::kOlder, 2, items) != kCatalogOk) break;
      for (const TimelineItem& item : items) walked.push_back(Named(item.key));
      // Pages often end inside the burst, so the next one must continue from the full key: the
      // time alone would skip or repeat files of that second.
      key = items.back().key;
    }
    std::vector<std::string> whole;
    for (const TimelineItem& item : all)
      if (InScope(scope, item.key)) whole.push_back(Named(item.key));
    EXPECT_EQ(walked, whole) << label;
  }
}

TEST_F(MediaTimelineTest, AFolderOfThousandsReadsTheSameOrder) {
  // More files than a small folder's, in three months, beside newer ones.
  Write("delta", "", {Photo("new.jpg", Utc(2025, 1, 1))});
  std::vector<MediaRow> many;
  // Each of the three months gets 2000 files of the same second, so pages of 1000 also have to
  // break within ties.
  for (int i = 0; i < 6000; ++i) many.push_back(Photo("p" + std::to_string(i) + ".jpg", Utc(2021, 1 + i % 3, 1)));
  Write("delta", "big", many);
  Write("delta", "bigger", {Photo("beside.jpg", Utc(2021, 2, 1))});
  std::vector<TimelineItem> album;
  // The expected order comes from reading the whole album and filtering it here, and is then
  // compared with reads of the folder itself. beside.jpg shares February's second and the prefix
  // "big", yet must stay out.
  ASSERT_EQ(index.Timeline({{"delta"}, std::nullopt}, std::nullopt, TimelineSide::kOlder, 10000, album), kCatalogOk);
  const TimelineScope big{{"delta"}, "big"};
  std::vector<std::string> expected;
  std::vector<TimelineKey> keys;
  for (const TimelineItem& item : album) {
    if (!InScope(big, item.key)) continue;
    expected.push_back(Named(item.key));
    keys.push_back(item.key);
  }
  ASSERT_EQ(expected.size(), 6000u);
  std::vector<std::string> walked;
  std::optional<TimelineKey> key;
  std::vector<TimelineItem> items;
  // Six full pages are followed by a read that finds nothing; the limit of 7000 ends the loop if
  // the pages never run out.
  while (index.Timeline(big, key, TimelineSide::kOlder, 1000, items) == kCatalogOk && walked.size() < 7000) {
    for (const TimelineItem& item : items) walked.push_back(Named(item.key));
    key = items.back().key;
  }
  EXPECT_EQ(walked, expected);
  // Places 2000 to 3999 are February's, so this key cuts in the middle of a tie. The file at 3000
  // itself is not among the 3000 newer ones.
  ASSERT_EQ(index.Timeline(big, keys[3000], TimelineSide::kNewer, 10000, items), kCatalogOk);
  EXPECT_EQ(Names(items), std::vector<std::string>(expected.begin(), expected.begin() + 3000));
  std::vector<int> years;
  ASSERT_EQ(index.TimelineYears(big, years), kCatalogOk);
  EXPECT_EQ(years, std::vector<int>{2021});
}

TEST_F(MediaTimelineTest, AYearsStartAndTheYearsOfAScope) {
  // Older than 2023's first second: 2022's burst first.
  std::vector<TimelineItem> items;
  // No file was taken in 2023, so a limit of 1 yields the head of the burst, which the tie order
  // makes gamma's xa/b5.jpg.
  ASSERT_EQ(index.Timeline(kAll, TimelineKey{StartOfYear(2023), "", ""}, TimelineSide::kOlder, 1, items), kCatalogOk);
  EXPECT_EQ(Names(items), std::vector<std::string>{"gamma:xa/b5.jpg"});
  ASSERT_EQ(index.Timeline({{"alpha"}, "x"}, TimelineKey{StartOfYear(2023), "", ""}, TimelineSide::kOlder, 1, items),
            kCatalogOk);
  EXPECT_EQ(Names(items), std::vector<std::string>{"alpha:x/y/b4.jpg"});

  struct Case {
    TimelineScope scope;
    std::vector<int> years;
  };
  // The burst's many files give 2022 once. A folder that does not exist and a scope without albums
  // both end in kNothingFound with no years.
  const Case cases[] = {
      {kAll, {2024, 2022, 2020, 2019}}, {{{"Beta"}, "x/y"}, {2022, 2020}}, {{{"gamma"}, "xa"}, {2022}},
      {{{"gamma"}, "nowhere"}, {}},     {{{}, std::nullopt}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> years;
    EXPECT_EQ(index.TimelineYears(c.scope, years), c.years.empty() ? kNothingFound : kCatalogOk);
    EXPECT_EQ(years, c.years);
  }
  TimelineKey key;
  ASSERT_EQ(index.TimelineKeyOf("BETA", "x/y/deep.jpg", key), kCatalogOk) << "the album in any case";
  EXPECT_EQ(key.taken, Utc(2020, 6, 1));
  EXPECT_EQ(index.TimelineKeyOf("Beta", "x/y/none.jpg", key), kNothingFound);
}

}  // namespace
}  // namespace velto::test

// Record texts are cut to their field without splitting a UTF-8 character.

#include <gtest/gtest.h>

#include <cstring>

#include "catalogue/FolderRecord.h"

namespace velto {
namespace {

TEST(RecordText, CutsAtTheLimitOnACharacterBoundary) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string kept;
  };
  const Case cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"ab\xC3\xA9", 4, "ab\xC3\xA9"},          // é fits exactly
      {"abc\xC3\xA9", 4, "abc"},                // é would be split
      {"a\xE2\x82\xAC", 3, "a"},                // € (3 bytes) would be split after 2
      {"a\xF0\x9F\x8E\x8C" "b", 5, "a\xF0\x9F\x8E\x8C"},  // a 4-byte character fits
      {"a\xF0\x9F\x8E\x8C", 4, "a"},
      {"\xC3\xA9", 1, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CutUtf8(c.text, c.limit), c.kept) << c.text << " " << c.limit;
}

TEST(RecordText, FieldIsTerminatedAndClearedBehindTheText) {
  FolderRecord record;
  std::memset(&record, 'x', sizeof record);
  SetRecordText(record.f_alias, std::string(40, 'a'));
  EXPECT_EQ(std::string(record.f_alias), std::string(30, 'a'));
  SetRecordText(record.f_id, "sample1");
  EXPECT_STREQ(record.f_id, "sample1");
  for (std::size_t i = 7; i < sizeof record.f_id; ++i) EXPECT_EQ(record.f_id[i], '\0') << i;
  EXPECT_EQ(record.f_directory[0], 'x');  // the neighbours are untouched
}

}  // namespace
}  // namespace velto

// Every page template's placeholders are the values the code fills in: the
// table in PageTemplates.h states them, FormatPage holds every call to the
// table at compile time, and this test holds the templates to it.

#include "gallery/PageTemplates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velto {
namespace {

// "s" for each "%s", "d" for each "%d", in order; "%%" is a plain percent
// sign. Any other directive is named by its letter, so it cannot pass.
std::string Placeholders(const std::string& format) {
  std::string letters;
  for (std::size_t at = format.find('%'); at != std::string::npos; at = format.find('%', at + 2)) {
    if (at + 1 >= format.size()) {
      letters += '?';
      break;
    }
    if (format[at + 1] != '%') letters += format[at + 1];
  }
  return letters;
}

TEST(PageTemplatesTest, EachTemplateTakesTheValuesTheCodeFillsIn) {
  int formatted = 0;
  for (const PageTemplate& page : kAllPageTemplates) {
    std::string text;
    ASSERT_TRUE(LoadTemplate(page.number, text)) << page.number;
    if (page.values == nullptr) continue;  // sent as it stands: a "%" there is a plain one
    EXPECT_EQ(Placeholders(text), page.values) << "template " << page.number;
    ++formatted;
  }
  EXPECT_EQ(formatted, 75);
}

TEST(PageTemplatesTest, EveryCompiledInTemplateIsNamed) {
  std::set<int> named;
  for (const PageTemplate& page : kAllPageTemplates) {
    EXPECT_TRUE(named.insert(page.number).second) << page.number << " named twice";
  }
  for (int number = 0; number < 1000; ++number) {
    std::string text;
    if (LoadTemplate(number, text)) {
      EXPECT_TRUE(named.count(number)) << "template " << number << " has no name";
    }
  }
}

TEST(PageTemplatesTest, TheCompileTimeCheckTellsValuesApart) {
  static_assert(detail::FillsIn<const char*, int>("sd"));
  static_assert(!detail::FillsIn<int, const char*>("sd"));
  static_assert(!detail::FillsIn<const char*>("ss"));
  static_assert(!detail::FillsIn<const char*, const char*>("s"));
  static_assert(detail::FillsIn<>(""));
  static_assert(!detail::FillsIn<>(nullptr), "a raw template is never formatted");
  static_assert(!detail::FillsIn<long>("d"), "only an int fills a %d");
  EXPECT_EQ(Placeholders("100%% of %s is %d"), "sd");
}

}  // namespace
}  // namespace velto

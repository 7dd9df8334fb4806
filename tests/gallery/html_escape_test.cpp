// Outside text put into pages: names holding <, >, &, quotes, spaces and
// letters outside ASCII must show as themselves and never end the markup,
// the attribute, the script string or the URL path they stand in.

#include <gtest/gtest.h>

#include "gallery/HtmlEscape.h"

namespace velto {
namespace {

TEST(HtmlEscape, EachContextEscapesWhatCouldEndIt) {
  struct Case {
    std::string_view text;
    const char* html;
    const char* script;
    const char* url;
  } cases[] = {
      {"plain", "plain", "plain", "plain"},
      {"Mom's \"trip\"", "Mom&#39;s &quot;trip&quot;", "Mom\\x27s \\x22trip\\x22", "Mom%27s%20%22trip%22"},
      {"<b>&</b>", "&lt;b&gt;&amp;&lt;/b&gt;", "\\x3cb\\x3e\\x26\\x3c/b\\x3e", "%3Cb%3E%26%3C/b%3E"},
      {"a\\b\r\n", "a\\b\r\n", "a\\x5cb\\x0d\\x0a", "a%5Cb%0D%0A"},
      {"/day one/50%?#x", "/day one/50%?#x", "/day one/50%?#x", "/day%20one/50%25%3F%23x"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "%C3%A9t%C3%A9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeHtml(c.text), c.html) << c.text;
    EXPECT_EQ(EscapeScriptString(c.text), c.script) << c.text;
    EXPECT_EQ(EncodeUrlPath(c.text), c.url) << c.text;
  }
}

// A javascript: link is percent-decoded before its script runs: the "%"
// of a name must come back as itself, not as the byte "%41" names.
TEST(HtmlEscape, LinkScriptStringsSurviveTheLinksPercentDecoding) {
  EXPECT_EQ(EscapePercentSigns("a%41 100%"), "a%2541 100%25");
  EXPECT_EQ(EscapeLinkScriptString("100%'s <a>&"), "100%25\\x27s \\x3ca\\x3e\\x26");
  EXPECT_EQ(EscapeLinkScriptString("plain.jpg"), "plain.jpg");
}

}  // namespace
}  // namespace velto

/*
 * Checks the album index page as the browser gets it: the order of albums in its two columns, the
 * exact markup of rows and footer, escaping, the forbid flag and the theme cookie. Each test sets
 * up albums where it needs them, fetches /folder.htm through the fixture and inspects the answer.
 * AlbumTableRows reduces the table to short strings, so that layouts can be compared as lists.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "gallery/Templates.h"
#include "tests/gallery/GalleryPageFixture.h"

namespace velto::test {
namespace {

// Must match the page byte for byte, the 12 leading spaces included, because AlbumTableRows steps
// back over them to recognise the row.
constexpr const char* kSpacerRow = "            <TR><TD height=50  width=\"100%\"></TD></TR>\r\n";

// The album table's rows in order: "spacer", or the aliases of the left and
// right cells joined by "|" (empty for an empty cell).
std::vector<std::string> AlbumTableRows(const std::string& body) {
  std::vector<std::string> rows;
  std::size_t at = body.find("class=albums");
  std::size_t end = body.find("</TABLE>", at);
  // A page without the table yields one row of text that no expected layout holds, so the
  // comparison fails with a readable message.
  if (at == std::string::npos || end == std::string::npos) return {"no album table"};
  while ((at = body.find("<TR>", at)) != std::string::npos && at < end) {
    std::size_t close = body.find("</TR>", at);
    std::string row = body.substr(at, close - at);
    // The match starts at the indent, 12 characters before the tag. The subtraction cannot wrap,
    // since "class=albums" is itself 12 characters long and stands before every row found.
    if (body.compare(at - 12, std::char_traits<char>::length(kSpacerRow), kSpacerRow) == 0) {
      rows.push_back("spacer");
    } else {
      std::string cells[2];
      std::size_t cell = 0;
      for (int i = 0; i < 2; ++i) {
        // The second round starts at the first cell's "</TD>", which "<TD" does not match, so it
        // finds the right cell.
        cell = row.find("<TD", cell);
        std::size_t next = row.find("</TD>", cell);
        std::string text = row.substr(cell, next - cell);
        std::size_t href = text.find("href=\"/");
        // Skips the 7 characters of href="/ and stops at the closing quote, so href="/trip" gives
        // trip. The alias stays percent-encoded as in the link.
        if (href != std::string::npos) cells[i] = text.substr(href + 7, text.find('"', href + 7) - href - 7);
        cell = next;
      }
      rows.push_back(cells[0] + "|" + cells[1]);
    }
    at = close;
  }
  return rows;
}

struct Layout {
  int count;
  std::vector<std::string> rows;
};

TEST_F(GalleryPageTest, AlbumIndexFillsTheLeftColumnFirstWithAtLeastSevenRows) {
  const std::string s = "spacer";
  // The left column takes the larger of 7 and half the albums rounded up; the rest go right. Rows
  // without an album are spacers, and one more spacer ends the table. For 15 albums the left
  // column holds 8, so a9 stands beside a1 and a8 has an empty cell beside it.
  const Layout layouts[] = {
      {0, {s, s, s, s, s, s, s, s}},
      {3, {"a1|", "a2|", "a3|", s, s, s, s, s}},
      {7, {"a1|", "a2|", "a3|", "a4|", "a5|", "a6|", "a7|", s}},
      {8, {"a1|a8", "a2|", "a3|", "a4|", "a5|", "a6|", "a7|", s}},
      {14, {"a1|a8", "a2|a9", "a3|a10", "a4|a11", "a5|a12", "a6|a13", "a7|a14", s}},
      {15, {"a1|a9", "a2|a10", "a3|a11", "a4|a12", "a5|a13", "a6|a14", "a7|a15", "a8|", s}},
      {16, {"a1|a9", "a2|a10", "a3|a11", "a4|a12", "a5|a13", "a6|a14", "a7|a15", "a8|a16", s}},
  };
  for (const Layout& layout : layouts) {
    SetNumberedAlbums(layout.count);
    Answer answer = Get("/folder.htm");
    ASSERT_TRUE(answer.handled);
    EXPECT_EQ(AlbumTableRows(answer.response.body), layout.rows) << layout.count << " albums";
  }
}

TEST_F(GalleryPageTest, AlbumIndexRowsAndFooterAreExact) {
  SetAlbums({{"trip", "Summer trip"}});
  Answer answer = Get("/folder.htm");
  std::string footer;
  LoadTemplate(142, footer);
  const std::string link =
      "<A class=head1 title= \"Summer trip\" href=\"/trip\"><img alt=\"\" class=img src=\"/icons/album.gif\">trip</A>";
  const std::string& body = answer.response.body;
  EXPECT_NE(body.find("width=\"50%\">" + link + "</TD>"), std::string::npos);
  EXPECT_NE(body.find("width=\"50%\"></TD>"), std::string::npos) << "the right cell is empty";
  // The last spacer row and the closing filler come right before the footer.
  std::string tail = std::string(kSpacerRow) + "              \r\n" + footer;
  // Stops here if the page is shorter than the expected tail; otherwise the subtraction below
  // would wrap and substr would throw.
  ASSERT_GE(body.size(), tail.size());
  EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
  EXPECT_EQ(answer.response.Header("content-length"), std::to_string(body.size()));
}

TEST_F(GalleryPageTest, AlbumNamesAndDescriptionsAreEscaped) {
  // The first album tries to break out of each place it is put: the description out of the title
  // attribute, the name out of the link address and the link text. The second shows that a space
  // is encoded in the address.
  SetAlbums({{"<b>&\"x'", "\"><script>alert(1)</script>"}, {"day one", "plain"}});
  const std::string body = Get("/folder.htm").response.body;
  EXPECT_EQ(body.find("<script>alert"), std::string::npos);
  EXPECT_EQ(body.find("<b>"), std::string::npos);
  EXPECT_NE(body.find("title= \"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""), std::string::npos);
  EXPECT_NE(body.find("href=\"/%3Cb%3E%26%22x%27\""), std::string::npos);
  EXPECT_NE(body.find("album.gif\">&lt;b&gt;&amp;&quot;x&#39;</A>"), std::string::npos);
  EXPECT_NE(body.find("href=\"/day%20one\""), std::string::npos);
}

TEST_F(GalleryPageTest, ForbidFlagFollowsTheRemoteFlag) {
  EXPECT_NE(Get("/folder.htm", "/", "", PathKind::kOther, false).response.body.find("var forbid = 0;"), std::string::npos);
  EXPECT_NE(Get("/folder.htm", "/", "", PathKind::kOther, true).response.body.find("var forbid = 1;"), std::string::npos);
}

// "Set-Cookie: fwcssid=red;expires=Fri, 25 Dec 2026 13:00:00 GMT;PATH=/"
std::string ExpectedCookie(const std::string& theme, std::time_t at) {
  // 604800 seconds are 7 * 24 * 60 * 60, seven days.
  return "fwcssid=" + theme + ";expires=" + CGalleryRouter::CookieExpiry(604800, at) + ";PATH=/";
}

TEST_F(GalleryPageTest, ChosenThemeIsRememberedInTheCookieForSevenDays) {
  std::time_t before = std::time(nullptr);
  Answer chosen = Get("/folder.htm", "css=red");
  std::time_t after = std::time(nullptr);
  std::string cookie = chosen.response.Header("set-cookie");
  // The clock may move to the next second during the request, so the expiry counted from either
  // side of it is accepted.
  EXPECT_TRUE(cookie == ExpectedCookie("red", before) || cookie == ExpectedCookie("red", after)) << cookie;
  EXPECT_NE(chosen.response.body.find("href=\"/ts_red.css\""), std::string::npos);

  // The theme now comes from the cookie alone: it picks the sheet, and the cookie is not sent
  // again.
  Answer later = Get("/folder.htm", "/", "fwcssid=red");
  EXPECT_EQ(later.raw.find("Set-Cookie"), std::string::npos);
  EXPECT_NE(later.response.body.find("href=\"/ts_red.css\""), std::string::npos);

  // A name that is no theme is still remembered; the sheet falls back.
  Answer unknown = Get("/folder.htm", "css=pink", "fwcssid=green");
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // sheet falls back to the theme in the request's cookie, here green.
  EXPECT_EQ(unknown.response.Header("set-cookie").rfind("fwcssid=pink;expires=", 0), 0u);
  EXPECT_NE(unknown.response.body.find("href=\"/ts_green.css\""), std::string::npos);
}

TEST_F(GalleryPageTest, ThemeValuesThatCouldWriteHeadersAreNotSent) {
  // Line = 67 fixed characters + the value; at most 495 may go out.
  const std::string longest(428, 'g');
  // 67 + 428 is exactly 495, so this value still goes out. The 436 characters compared are the 8
  // of "fwcssid=" and the 428 of the value.
  EXPECT_EQ(Get("/folder.htm", "css=" + longest).response.Header("set-cookie").substr(0, 436), "fwcssid=" + longest);

  const std::string refused[] = {
      std::string(429, 'g'),
      "red\r\nX-Injected: 1",
      "red%0d%0aX-Injected:%201",
      "red;domain=example.com",
      "red blue",
      "\"red\"",
  };
  for (const std::string& value : refused) {
    Answer answer = Get("/folder.htm", "css=" + value);
    // Only the part before the first blank line is searched, so text in the page body cannot
    // affect the header checks.
    std::string head = answer.raw.substr(0, answer.raw.find("\r\n\r\n"));
    EXPECT_EQ(head.find("Set-Cookie"), std::string::npos) << value;
    EXPECT_EQ(head.find("X-Injected"), std::string::npos) << value;
    EXPECT_NE(answer.response.body.find("href=\"/ts_blue.css\""), std::string::npos) << value;
  }
}

}  // namespace
}  // namespace velto::test

/*
 * Builds page heads through CGalleryRouter::BuildPageHead and searches the HTML for the pieces
 * that matter. The tests go through one helper that hands back the text, and they look for
 * substrings, so unrelated markup can change without breaking them. Query, cookie, forbid flag and
 * address go in as plain values, and form 0 or 1 decides whether the index title bar and theme
 * links appear.
 */
#include <gtest/gtest.h>

#include <string>

#include "gallery/GalleryRouter.h"

namespace velto {
namespace {

std::string Head(bool forbid, int form, const std::string& cookieTheme, const std::string& address,
                 const std::string& query) {
  // The old content must be replaced, not appended to: the first test requires the doctype at
  // position 0.
  std::string out = "replaced";
  CGalleryRouter::BuildPageHead(forbid, form, cookieTheme, address, query, out);
  return out;
}

TEST(PageHeadTest, IndexFormHasTitleStyleSheetAndThemeLinksInOrder) {
  std::string head = Head(false, 0, "red", "/folder.htm", "css=Green");
  EXPECT_EQ(head.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(head.find("<TITLE>Tessaly Digital Photo Album Manager</TITLE>"), std::string::npos);
  EXPECT_NE(head.find("href=\"/ts_green.css\""), std::string::npos);
  EXPECT_NE(head.find(" My Digital Photo Album</TD>"), std::string::npos);
  EXPECT_NE(head.find("var forbid = 0;"), std::string::npos);
  // Each search starts at the previous hit, so the links must come in this order; searching from 0
  // would accept any order.
  std::size_t at = 0;
  for (const char* theme : {"blue", "white", "green", "orange", "red"}) {
    std::size_t next = head.find(std::string("href=\"/folder.htm?css=") + theme + "\"", at);
    ASSERT_NE(next, std::string::npos) << theme;
    at = next;
  }
  for (const char* control : {"m_play()", "m_pause()", "m_stop()", "m_previous()", "m_next()"}) {
    EXPECT_NE(head.find(std::string("href=\"javascript:") + control + "\""), std::string::npos) << control;
  }
}

TEST(PageHeadTest, CookieThemeAndForbidFlagReachTheHead) {
  std::string head = Head(true, 0, "ORANGE", "/folder.htm", "css=pink");
  EXPECT_NE(head.find("href=\"/ts_orange.css\""), std::string::npos);
  EXPECT_NE(head.find("var forbid = 1;"), std::string::npos);
}

TEST(PageHeadTest, PageAddressCannotLeaveTheLinkAttribute) {
  // The percent sign is encoded as well, so "50%" becomes "50%25", while the slashes stay as they
  // are.
  std::string head = Head(false, 0, "", "/trip/\"><script>x</script> 50%", "/");
  EXPECT_EQ(head.find("<script>x"), std::string::npos);
  EXPECT_NE(head.find("href=\"/trip/%22%3E%3Cscript%3Ex%3C/script%3E%2050%25?css=red\""), std::string::npos);
}

TEST(PageHeadTest, ViewerFormLeavesOutTheIndexTitleBar) {
  std::string head = Head(false, 1, "", "/trip", "/");
  EXPECT_NE(head.find("<TITLE>Tessaly Digital Photo Album Manager</TITLE>"), std::string::npos);
  EXPECT_EQ(head.find(" My Digital Photo Album</TD>"), std::string::npos);
  EXPECT_EQ(head.find("?css=blue"), std::string::npos);
}

}  // namespace
}  // namespace velto

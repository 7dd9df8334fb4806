// The one writer of a page answer's head, byte for byte: the gallery's
// pages, the Forbidden page, the 501 answer to unknown posts, the playlist,
// and the HEAD that stands for each.

#include "site/PageResponse.h"

#include <gtest/gtest.h>

#include <string>

#include "gallery/PageTemplates.h"

namespace velto {
namespace {

std::string Written(const CPageAnswer& answer, bool keepAlive, bool head = false) {
  CResponse response;
  WritePageAnswer(answer, keepAlive, head, response);
  return std::string(response.m_send.data(), response.m_nPending);
}

// Splits a response at its blank line.
void SplitResponse(const std::string& response, std::string& head, std::string& body) {
  std::size_t end = response.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos) << response;
  head = response.substr(0, end + 4);
  body = response.substr(end + 4);
}

TEST(PageResponseTest, PageResponseHeader) {
  EXPECT_EQ(Written(CPageAnswer::Html("<p>hi</p>", "Set-Cookie: fwcssid=red\r\n"), true),
            "HTTP/1.1 200 Ok\r\n"
            "Server: fenwyr webserver 1.5\r\n"
            "Set-Cookie: fwcssid=red\r\n"
            "Content-Length: 9\r\n"
            "Connection: Keep-Alive\r\n"
            "Pragma: no-cache\r\n"
            "Cache-Control: no-cache\r\n"
            "Content-Type: text/html\r\n"
            "\r\n"
            "<p>hi</p>");
}

TEST(PageResponseTest, EmptyPageAndUtf8Length) {
  std::string head, body;
  SplitResponse(Written(CPageAnswer::Html(""), false), head, body);
  EXPECT_NE(head.find("\r\nContent-Length: 0\r\nConnection: close\r\n"), std::string::npos) << head;
  EXPECT_EQ(body, "");

  const std::string page = "Caf\xC3\xA9 \xE2\x82\xAC";  // 6 characters, 9 bytes
  SplitResponse(Written(CPageAnswer::Html(page), false), head, body);
  EXPECT_NE(head.find("\r\nContent-Length: 9\r\n"), std::string::npos) << head;
  EXPECT_EQ(body, page);
}

TEST(PageResponseTest, OverlongExtraHeadersAreLeftOutRatherThanCut) {
  const std::string cookie = "Set-Cookie: fwcssid=" + std::string(3000, 'r') + "\r\n";
  std::string head, body;
  SplitResponse(Written(CPageAnswer::Html("page", cookie), true), head, body);
  EXPECT_EQ(head.find("Set-Cookie"), std::string::npos);
  EXPECT_NE(head.find("\r\nContent-Length: 4\r\nConnection: Keep-Alive\r\n"), std::string::npos);
  EXPECT_EQ(body, "page");

  const std::string fits = "Set-Cookie: fwcssid=" + std::string(1500, 'r') + "\r\n";
  EXPECT_NE(Written(CPageAnswer::Html("page", fits), true).find(fits), std::string::npos);
}

TEST(PageResponseTest, TemplatePageIsSentRaw) {
  std::string page = LoadPageTemplate(kForbiddenPageTemplate);
  ASSERT_FALSE(page.empty());
  std::string head, body;
  SplitResponse(Written(CPageAnswer::Forbidden(), false), head, body);
  EXPECT_EQ(head.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u);  // the Forbidden page refuses
  EXPECT_EQ(body, page);
  EXPECT_NE(body.find("HTTP Error 403 - Forbidden"), std::string::npos);

  SplitResponse(Written(CPageAnswer::Template(9999), false), head, body);  // no such template: an empty page
  EXPECT_NE(head.find("Content-Length: 0\r\n"), std::string::npos);
  EXPECT_EQ(body, "");
}

TEST(PageResponseTest, PostNotImplemented) {
  EXPECT_EQ(Written(CPageAnswer::PostNotImplemented(), false),
            "HTTP/1.1 501 Not Implemented\r\n"
            "Server: fenwyr webserver 1.5\r\n"
            "Content-Length: 19\r\n"
            "Connection: close\r\n"
            "Content-Type: text/html\r\n"
            "\r\n"
            "501 Not Implemented");
  EXPECT_NE(Written(CPageAnswer::PostNotImplemented(), true).find("\r\nConnection: Keep-Alive\r\n"),
            std::string::npos);
}

// A HEAD gets the head its GET gets, the body's length included, and
// nothing after it: on a kept connection the next answer follows at once.
TEST(PageResponseTest, AHeadIsTheHeadAlone) {
  for (const CPageAnswer& answer : {CPageAnswer::Html("<p>hi</p>"), CPageAnswer::Forbidden(),
                                    CPageAnswer::PostNotImplemented()}) {
    std::string get = Written(answer, true);
    std::string head = Written(answer, true, true);
    EXPECT_EQ(head, get.substr(0, get.find("\r\n\r\n") + 4));
  }
  CResponse response;
  WritePageAnswer(CPageAnswer::Forbidden(), true, true, response);
  EXPECT_EQ(response.m_nStatus, 403);
}

}  // namespace
}  // namespace velto

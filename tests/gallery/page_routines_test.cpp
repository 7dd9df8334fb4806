#include <gtest/gtest.h>

#include <string>

#include "gallery/GalleryRouter.h"
#include "gallery/Templates.h"

namespace velto {
namespace {

using Router = CGalleryRouter;

struct Lookup {
  const char* text;
  const char* name;
  bool found;
  const char* value;
};

TEST(PageRoutinesTest, QueryParameters) {
  const Lookup cases[] = {
      {"sort=1&amp;action=lt", "action=", true, "lt"},
      {"sort=1&amp;action=lt", "sort=", true, "1"},
      {"sort=1&amp;action=lt", "page=", false, ""},
      {"page=2&sort=1&amp;action=lt", "page=", true, "2"},
      {"page=2&sort=1&amp;action=lt", "sort=", true, "1"},
      {"page=2&sort=1&amp;action=lt", "action=", true, "lt"},
      {"action=dv&amp;aimg=dv_3", "aimg=", true, "dv_3"},
      {"action=dv&amp;aimg=dv_3", "action=", true, "dv"},
      // Found neither first nor after "&": the value is the rest of the query.
      {"a=1&amp;css=red&x=2", "css=", true, "red&x=2"},
      {"css=", "css=", true, ""},
      {"CSS=red", "css=", false, ""},
      {"/", "action=", false, ""},
      {"/", "css=", false, ""},
  };
  for (const Lookup& c : cases) {
    std::string value = "before";
    EXPECT_EQ(Router::GetQueryParam(c.text, c.name, value), c.found) << c.text << " " << c.name;
    EXPECT_EQ(value, c.found ? c.value : "before") << c.text << " " << c.name;
  }
}

TEST(PageRoutinesTest, Cookies) {
  const Lookup cases[] = {
      {"pagetype=all; fwcssid=green", "fwcssid=", true, "green"},
      {"pagetype=all; fwcssid=green", "pagetype=", true, "all"},
      {"fwcssid=red", "fwcssid=", true, "red"},
      {"fwcssid=; pagetype=all", "fwcssid=", true, ""},
      {"pagetype=all", "fwcssid=", false, ""},
      {"", "fwcssid=", false, ""},
  };
  for (const Lookup& c : cases) {
    std::string value = "before";
    EXPECT_EQ(Router::GetCookieValue(c.text, c.name, value), c.found) << c.text << " " << c.name;
    EXPECT_EQ(value, c.found ? c.value : "before") << c.text << " " << c.name;
  }
}

TEST(PageRoutinesTest, ThemeChoice) {
  struct Case {
    const char* query;
    const char* cookie;
    const char* sheet;
  };
  const Case cases[] = {
      {"css=Green", "red", "ts_green.css"},
      {"css=pink", "red", "ts_red.css"},
      {"/", "", "ts_blue.css"},
      {"css=", "ORANGE", "ts_orange.css"},
      {"css=white", "", "ts_white.css"},
      {"css=pink", "pink", "ts_blue.css"},
      {"page=2&css=red", "", "ts_red.css"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Router::ChooseStyleSheet(c.query, c.cookie), c.sheet) << c.query << " / " << c.cookie;
  }
  EXPECT_EQ(Router::ThemeStyleSheet("BLUE"), "ts_blue.css");
  EXPECT_EQ(Router::ThemeStyleSheet("blue "), "");
  EXPECT_EQ(Router::ThemeStyleSheet(""), "");
}

TEST(PageRoutinesTest, CookieExpiry) {
  const std::time_t mondayNoon = 1167652800;  // Mon, 01 Jan 2007 12:00:00 UTC
  EXPECT_EQ(Router::CookieExpiry(604800, mondayNoon), "Mon, 08 Jan 2007 12:00:00 GMT");
  EXPECT_EQ(Router::CookieExpiry(-1, mondayNoon), "Mon, 01 Jan 2007 11:59:59 GMT");
  EXPECT_EQ(Router::CookieExpiry(0).size(), 29u);
}

// Splits a response at its blank line.
void SplitResponse(const std::string& response, std::string& head, std::string& body) {
  std::size_t end = response.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos) << response;
  head = response.substr(0, end + 4);
  body = response.substr(end + 4);
}

TEST(PageRoutinesTest, PageResponseHeader) {
  std::string response;
  Router::SendPage(true, "<p>hi</p>", response, "Set-Cookie: fwcssid=red\r\n");
  EXPECT_EQ(response,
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

TEST(PageRoutinesTest, EmptyPageAndUtf8Length) {
  std::string response, head, body;
  Router::SendPage(false, "", response);
  SplitResponse(response, head, body);
  EXPECT_NE(head.find("\r\nContent-Length: 0\r\nConnection: close\r\n"), std::string::npos) << head;
  EXPECT_EQ(body, "");

  const std::string page = "Caf\xC3\xA9 \xE2\x82\xAC";  // 6 characters, 9 bytes
  Router::SendPage(false, page, response);
  SplitResponse(response, head, body);
  EXPECT_NE(head.find("\r\nContent-Length: 9\r\n"), std::string::npos) << head;
  EXPECT_EQ(body, page);
}

TEST(PageRoutinesTest, OverlongExtraHeadersAreLeftOutRatherThanCut) {
  const std::string cookie = "Set-Cookie: fwcssid=" + std::string(3000, 'r') + "\r\n";
  std::string response, head, body;
  Router::SendPage(true, "page", response, cookie);
  SplitResponse(response, head, body);
  EXPECT_EQ(head.find("Set-Cookie"), std::string::npos);
  EXPECT_NE(head.find("\r\nContent-Length: 4\r\nConnection: Keep-Alive\r\n"), std::string::npos);
  EXPECT_EQ(body, "page");

  const std::string fits = "Set-Cookie: fwcssid=" + std::string(1500, 'r') + "\r\n";
  Router::SendPage(true, "page", response, fits);
  EXPECT_NE(response.find(fits), std::string::npos);
}

TEST(PageRoutinesTest, TemplatePageIsSentRaw) {
  std::string page, response;
  ASSERT_TRUE(LoadTemplate(170, page));
  Router::SendTemplatePage(170, false, response);
  std::string head, body;
  SplitResponse(response, head, body);
  EXPECT_EQ(head.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u);  // the Forbidden page refuses
  EXPECT_EQ(body, page);
  EXPECT_NE(body.find("HTTP Error 403 - Forbidden"), std::string::npos);

  Router::SendTemplatePage(9999, false, response);  // no such template: an empty page
  SplitResponse(response, head, body);
  EXPECT_NE(head.find("Content-Length: 0\r\n"), std::string::npos);
  EXPECT_EQ(body, "");
}

TEST(PageRoutinesTest, PostNotImplemented) {
  std::string response;
  Router::PostNotImplemented(false, response);
  EXPECT_EQ(response,
            "HTTP/1.1 501 Not Implemented\r\n"
            "Server: fenwyr webserver 1.5\r\n"
            "Content-Length: 19\r\n"
            "Connection: close\r\n"
            "Content-Type: text/html\r\n"
            "\r\n"
            "501 Not Implemented");
  Router::PostNotImplemented(true, response);
  EXPECT_NE(response.find("\r\nConnection: Keep-Alive\r\n"), std::string::npos);
}

}  // namespace
}  // namespace velto

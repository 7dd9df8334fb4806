// The request parser seen end to end: raw bytes over a real socket, the
// parsed fields echoed back by the test handler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EchoHandler.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"

namespace velto::test {
namespace {

// Sends raw requests through a running server and compares the parser's results with the lines the
// echo handler writes back. SetUp starts the server, and a fatal failure there keeps the test body
// from running. The handler is declared before the server that is built from it, so it is
// constructed first and destroyed last. The single test walks a table, making one exchange per
// row.
class RequestParsingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Start()); }

  EchoHandler m_handler;
  TestServer m_server{m_handler};
};

struct ParseCase {
  const char* name;
  std::string request;
  // Compared as whole lines, so "version=" passes only when the version is empty.
  std::vector<std::string> expected;  // lines the echo must contain
};

TEST_F(RequestParsingTest, FieldsOfTheParsedRequest) {
  // A missing query and an empty one both echo "query=/"; only kind tells them apart, 0 for "/"
  // and 1 for "/x?". In "/%41%4" the first escape becomes A, while %4 lacks its second digit and
  // stays as text.
  const ParseCase cases[] = {
      {"plain path", "GET /images/a.gif HTTP/1.1\r\n\r\n",
       {"method=GET", "path=/images/a.gif", "version=HTTP/1.1", "query=/", "kind=0"}},
      {"query", "GET /folder.htm?css=red HTTP/1.1\r\n\r\n", {"path=/folder.htm", "query=css=red", "kind=1"}},
      {"root", "GET / HTTP/1.1\r\n\r\n", {"path=/", "query=/", "kind=0"}},
      {"double slash is the root", "GET // HTTP/1.1\r\n\r\n", {"path=/"}},
      {"trailing slash removed", "GET /images/ HTTP/1.1\r\n\r\n", {"path=/images"}},
      {"percent-decoded", "GET /a%20b.jpg HTTP/1.1\r\n\r\n", {"path=/a b.jpg"}},
      {"UTF-8 decoded", "GET /caf%C3%A9.jpg HTTP/1.1\r\n\r\n", {"path=/caf\xC3\xA9.jpg"}},
      {"invalid UTF-8 stays undecoded", "GET /caf%E9.jpg HTTP/1.1\r\n\r\n", {"path=/caf%E9.jpg"}},
      {"cut escape kept", "GET /%41%4 HTTP/1.1\r\n\r\n", {"path=/A%4"}},
      {"empty query", "GET /x? HTTP/1.1\r\n\r\n", {"path=/x", "query=/", "kind=1"}},
      {"query trailing slash", "GET /x?a=1/ HTTP/1.1\r\n\r\n", {"query=a=1"}},
      {"query not decoded", "GET /x?a=%20b HTTP/1.1\r\n\r\n", {"query=a=%20b"}},
      {"no version", "GET /nover\r\n\r\n", {"path=/nover", "version="}},
      {"blanks after the method", "GET    /spaced   HTTP/1.0\r\n\r\n", {"path=/spaced", "version=HTTP/1.0"}},
      {"other method word", "BREW /pot HTTP/1.1\r\n\r\n", {"method=BREW", "path=/pot"}},
      {"absolute form", "GET http://127.0.0.1:91/a.gif?x=1 HTTP/1.1\r\n\r\n", {"path=/a.gif", "query=x=1"}},
      {"empty lines before the request", "\r\n\r\nGET /after HTTP/1.1\r\n\r\n", {"path=/after"}},
      {"last header wins", "GET / HTTP/1.1\r\nAccept: a\r\nACCEPT: b\r\n\r\n", {"header[accept]=b"}},
      {"trailing blanks of a value kept", "GET / HTTP/1.1\r\nX-Pad: v  \r\n\r\n", {"header[x-pad]=v  "}},
      {"bare line feeds", "GET /lf HTTP/1.1\nHost: h\n\n", {"path=/lf", "header[host]=h"}},
      {"body cut at Content-Length", "POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcdefgh",
       {"method=POST", "header[content-length]=5", "body=abcde"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = Exchange(m_server.Port(), c.request);
    // Fatal, because the lines below dereference the response; the later checks let the remaining
    // rows run.
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 200);
    // The added line feeds let the first and last echoed lines match too. With one on both sides
    // of the search text, "path=/" can't match inside "path=/images".
    std::string echo = "\n" + response->body + "\n";
    for (const std::string& line : c.expected) {
      EXPECT_NE(echo.find("\n" + line + "\n"), std::string::npos) << "missing " << line << " in\n" << response->body;
    }
  }
}

}  // namespace
}  // namespace velto::test

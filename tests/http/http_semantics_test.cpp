// The server as an ordinary HTTP client and a hostile one meet it: raw bytes
// in one write over loopback, the answers read back one by one, and whether
// the connection stays open afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GalleryServer.h"
#include "tests/support/RawClient.h"

namespace velto::test {
namespace {

constexpr const char* kKeep = "Connection: keep-alive\r\n";
constexpr char kNulHeader[] = "GET /ts_blue.css HTTP/1.1\r\nX-A: a\0b\r\n\r\n";
// A request that must never be answered when it hides behind a refused one.
const std::string kSmuggled = "GET /ts_blue.css HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";

std::string Request(const std::string& line, const std::string& headers = "") {
  return line + "\r\nHost: 127.0.0.1\r\n" + kKeep + headers + "\r\n";
}

struct Answer {
  int status;
  bool head = false;  // the answer to a HEAD: no body follows
};

struct SemanticsCase {
  const char* name;
  std::string bytes;
  std::vector<Answer> answers;
  bool closes;  // the server closes after the last answer
  const char* from = "127.0.0.1";
};

class HttpSemanticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gallery.Home().WriteFile("templates/ts_blue.css", "body { color: blue }");
    gallery.SetWebShare(0);
    ASSERT_TRUE(gallery.Start());
  }

  GalleryServer gallery;
};

TEST_F(HttpSemanticsTest, RawByteCases) {
  const std::string post = "POST /x?action=none HTTP/1.1\r\nContent-Length: 3\r\n" + std::string(kKeep) + "\r\nabc";
  const SemanticsCase cases[] = {
      // Pipelining: whatever follows a complete request is the next request.
      {"GET pipelined after HEAD", Request("HEAD /ts_blue.css HTTP/1.1") + Request("GET /ts_blue.css HTTP/1.1"),
       {{200, true}, {200}}, false},
      {"GET pipelined after POST", post + Request("GET /ts_blue.css HTTP/1.1"), {{501}, {200}}, false},
      // An explicit close ends a kept connection after its answer.
      {"Connection: close on a kept connection",
       Request("GET /ts_blue.css HTTP/1.1") + "GET /ts_blue.css HTTP/1.1\r\nConnection: close\r\n\r\n" + kSmuggled,
       {{200}, {200}}, true},
      {"Connection: keep-alive, close", Request("GET /ts_blue.css HTTP/1.1", "Connection: keep-alive, close\r\n"),
       {{200}}, true},
      {"empty lines before the request line", "\r\n\r\n" + Request("GET /ts_blue.css HTTP/1.1"), {{200}}, false},
      {"absolute-form target", Request("GET http://127.0.0.1/folder.htm HTTP/1.1"), {{200}}, false},
      // A HEAD gets the head its GET gets, gallery pages included.
      {"HEAD of the album index", Request("HEAD /folder.htm HTTP/1.1") + Request("GET /folder.htm HTTP/1.1"),
       {{200, true}, {200}}, false},
      {"HEAD of the main page", Request("HEAD / HTTP/1.1") + Request("GET / HTTP/1.1"), {{200, true}, {200}}, false},
      {"HEAD of a missing file", Request("HEAD /missing.css HTTP/1.1") + Request("GET /missing.css HTTP/1.1"),
       {{404, true}, {404}}, false},
      {"Forbidden page for a remote client", Request("GET /folder.htm HTTP/1.1"), {{403}}, false,
       GalleryServer::kRemoteAddress},
      // Framing: a body whose end is unclear is never read as requests.
      {"chunked body", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n" + std::string(kKeep) + "\r\n" +
                           "5\r\nhello\r\n0\r\n\r\n" + kSmuggled,
       {{501}}, true},
      {"malformed coding", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\nabc" + kSmuggled,
       {{400}}, true},
      {"two differing lengths",
       "POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 30\r\n\r\nabc" + kSmuggled, {{400}}, true},
      {"length with letters", "POST /x HTTP/1.1\r\nContent-Length: 5abc\r\n\r\nhello" + kSmuggled, {{400}}, true},
      {"length with a sign", "POST /x HTTP/1.1\r\nContent-Length: +5\r\n\r\nhello" + kSmuggled, {{400}}, true},
      {"blank before a colon", "GET /ts_blue.css HTTP/1.1\r\nContent-Length : 5\r\n\r\nhello" + kSmuggled, {{400}}, true},
      {"header line without colon", "GET /ts_blue.css HTTP/1.1\r\nbroken\r\n\r\n" + kSmuggled, {{400}}, true},
      {"obs-fold line", "GET /ts_blue.css HTTP/1.1\r\nX-A: 1\r\n Content-Length: 5\r\n\r\nhello" + kSmuggled,
       {{400}}, true},
      {"bare CR in the path", "GET /defa\rult.htm HTTP/1.1\r\n\r\n" + kSmuggled, {{400}}, true},
      {"bare CR between headers", "GET /ts_blue.css HTTP/1.1\r\nX-A: 1\rContent-Length: 5\r\n\r\nhello" + kSmuggled,
       {{400}}, true},
      {"NUL in a header", std::string(kNulHeader, sizeof kNulHeader - 1) + kSmuggled, {{400}}, true},
  };
  for (const SemanticsCase& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client({.localAddress = c.from});
    ASSERT_TRUE(client.Connect(gallery.Port()));
    ASSERT_TRUE(client.Send(c.bytes));
    std::optional<HttpResponse> last;
    for (const Answer& expected : c.answers) {
      auto response = client.ReadResponse(expected.head);
      ASSERT_TRUE(response) << "answer missing";
      EXPECT_EQ(response->status, expected.status) << response->raw;
      if (expected.head) {
        EXPECT_EQ(response->bodyLength, 0);
        EXPECT_NE(response->Header("content-length"), "");
      }
      if (last && c.answers.front().head && !expected.head) {
        // The GET that follows a HEAD announces the same length.
        EXPECT_EQ(response->Header("content-length"), last->Header("content-length"));
        EXPECT_EQ(response->Header("content-type"), last->Header("content-type"));
      }
      last = response;
    }
    if (c.closes) {
      EXPECT_EQ(last->Header("connection"), "close");
      EXPECT_TRUE(client.WaitForClose());
      EXPECT_EQ(client.Pending(), "") << "nothing more is answered";
    } else {
      EXPECT_EQ(last->Header("connection"), "Keep-Alive");
      ASSERT_TRUE(client.Send(Request("GET /ts_blue.css HTTP/1.1")));
      auto again = client.ReadResponse();
      ASSERT_TRUE(again) << "the connection was kept";
      EXPECT_EQ(again->status, c.from == std::string("127.0.0.1") ? 200 : 403);
    }
  }
}

}  // namespace
}  // namespace velto::test

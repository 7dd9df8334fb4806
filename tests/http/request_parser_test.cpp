/*
 * Feeds raw bytes to the request parser and checks the request it fills, from the split request
 * line and headers to framing, limits and body. Most tests build a Parsed and hand it to
 * FeedPieces, so a message can be cut at any byte and the parser has to carry its state from one
 * call to the next. The outcome is then read from the parser as complete, rejected with a status,
 * or still waiting in the body state. The body sink test calls the parser directly, because the
 * sink has to be attached between FeedHead and Feed.
 */
#include "http/RequestParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

// One request with the parser that fills it. Both keep state across pieces, so a test uses a new
// pair, or resets both, for each message.
struct Parsed {
  CRequest request;
  CRequestParser parser;
  int pos = 0;
};

// Feeds the pieces one receive each, as the connection thread does.
void FeedPieces(Parsed& p, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    // The offset counts within the current piece, so it restarts with each one. After the loop it
    // belongs to the last piece, which is why the tests that check pos send a single piece.
    p.pos = 0;
    p.parser.Feed(p.request, piece.data(), static_cast<int>(piece.size()), p.pos);
  }
}

// A request line without its line end, and the parts expected from it. In the table kind is 1
// exactly where the target has a question mark, and query is "/" where a target carries no query
// text.
struct RequestLineCase {
  const char* line;
  const char* method;
  const char* path;
  const char* version;
  const char* query;
  int kind;
};

class RequestLineTest : public testing::TestWithParam<RequestLineCase> {};

TEST_P(RequestLineTest, SplitsAndDecodes) {
  const RequestLineCase& c = GetParam();
  Parsed p;
  FeedPieces(p, {std::string(c.line) + "\r\n\r\n"});
  ASSERT_TRUE(p.parser.IsComplete());
  EXPECT_EQ(p.request.m_strMethod, c.method);
  // The table holds C strings, which end at the first NUL, so a path with a decoded NUL needs its
  // own test below.
  EXPECT_EQ(p.request.m_strPath, std::string(c.path));
  EXPECT_EQ(p.request.m_strVersion, c.version);
  EXPECT_EQ(p.request.m_strQuery, c.query);
  EXPECT_EQ(static_cast<int>(p.request.m_nKind), c.kind);
}

// One trailing slash goes from path and query alike: "/images/" gives "/images" and "a=1/" gives
// "a=1", while "//" still leaves "/". Escapes are decoded singly, so in "/%41%4" the first becomes
// A and the cut-off one stays. %C0%AF is an overlong UTF-8 form of a slash; left encoded, it
// cannot turn into a path separator. "nospace" still completes, with its parts empty, so a caller
// has to handle an empty method.
INSTANTIATE_TEST_SUITE_P(
    Forms, RequestLineTest,
    testing::Values(
        RequestLineCase{"GET /images/a.gif HTTP/1.1", "GET", "/images/a.gif", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET /folder.htm?css=red HTTP/1.1", "GET", "/folder.htm", "HTTP/1.1", "css=red", 1},
        RequestLineCase{"GET / HTTP/1.1", "GET", "/", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET // HTTP/1.1", "GET", "/", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET /images/ HTTP/1.1", "GET", "/images", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET /x?", "GET", "/x", "", "/", 1},
        RequestLineCase{"GET /x?a=1/", "GET", "/x", "", "a=1", 1},
        RequestLineCase{"GET /x?a=%41 HTTP/1.1", "GET", "/x", "HTTP/1.1", "a=%41", 1},  // query stays raw
        RequestLineCase{"GET    /x   HTTP/1.0", "GET", "/x", "HTTP/1.0", "/", 0},
        RequestLineCase{"GET /x   ", "GET", "/x", "", "/", 0},
        RequestLineCase{"FROB /x HTTP/1.1", "FROB", "/x", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET /a%20b.jpg HTTP/1.1", "GET", "/a b.jpg", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET /a+b HTTP/1.1", "GET", "/a+b", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET /%41%4 HTTP/1.1", "GET", "/A%4", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET /caf%C3%A9 HTTP/1.1", "GET", "/caf\xC3\xA9", "HTTP/1.1", "/", 0},
        // Not UTF-8 once decoded: the path stays as it was sent.
        RequestLineCase{"GET /caf%E9.jpg HTTP/1.1", "GET", "/caf%E9.jpg", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET /%C0%AF HTTP/1.1", "GET", "/%C0%AF", "HTTP/1.1", "/", 0},
        // Absolute form: the path is taken from the target.
        RequestLineCase{"GET http://127.0.0.1/folder.htm HTTP/1.1", "GET", "/folder.htm", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET HTTPS://h:91/x?css=red HTTP/1.1", "GET", "/x", "HTTP/1.1", "css=red", 1},
        RequestLineCase{"GET http://h:91 HTTP/1.1", "GET", "/", "HTTP/1.1", "/", 0},
        RequestLineCase{"GET http://h?a=1 HTTP/1.1", "GET", "/", "HTTP/1.1", "a=1", 1},
        RequestLineCase{"nospace", "", "", "", "", 0}));

TEST(RequestParserTest, DecodedNulStaysInThePath) {
  Parsed p;
  FeedPieces(p, {"GET /a%00b HTTP/1.1\r\n\r\n"});
  // The length 4 is needed: without it the literal would end at the NUL and compare as "/a".
  EXPECT_EQ(p.request.m_strPath, std::string("/a\0b", 4));
}

TEST(RequestParserTest, HeaderNamesAndValues) {
  Parsed p;
  FeedPieces(p, {"GET / HTTP/1.1\r\n"
                 "Accept:  text/html\r\n"
                 "Host: a \r\n"
                 "X-One: a\r\n"
                 "X-ONE: b\r\n"
                 "Empty:\r\n"
                 "Content-Length: 0\r\n"
                 "content-length: 0\r\n"
                 "\r\n"});
  ASSERT_TRUE(p.parser.IsComplete());
  const auto& h = p.request.m_headers;
  EXPECT_EQ(h.at("accept"), "text/html");
  EXPECT_EQ(h.at("host"), "a ");  // trailing blank kept
  EXPECT_EQ(h.at("x-one"), "b");  // last one wins
  EXPECT_EQ(h.at("empty"), "");
  EXPECT_EQ(h.at("content-length"), "0");  // the same length twice is one length
  // Seven header lines make five entries, since x-one and content-length each arrive twice under
  // one lower-case key.
  EXPECT_EQ(h.size(), 5u);
  // A name is looked up in any letter case, lower case without a copy.
  for (const char* name : {"x-one", "X-One", "X-ONE"}) EXPECT_EQ(p.request.GetHeader(name), "b") << name;
  // An absent header reads as an empty string, so only m_headers can tell it from one sent without
  // a value.
  EXPECT_EQ(p.request.GetHeader("x-two"), "");
}

TEST(RequestParserTest, BareLineFeedsEndLinesAndEmptyLinesBeforeARequestAreSkipped) {
  Parsed p;
  // The cut falls between a CR and its LF, so the parser has to remember the CR. The second
  // piece's first LF then ends the Host line and its second LF is the empty line.
  FeedPieces(p, {"\r\n\nGET /ab HTTP/1.1\nHost: x\r", "\n\n"});
  ASSERT_TRUE(p.parser.IsComplete());
  EXPECT_EQ(p.request.m_strPath, "/ab");
  EXPECT_EQ(p.request.GetHeader("host"), "x");
}

struct FramingCase {
  const char* name;
  // A std::string, because two of the heads contain a NUL.
  std::string head;
  int status;
};

// A head that another program on the way could read differently, or a body
// whose end is unclear, is refused: the unread bytes must never be taken
// for the next request.
TEST(RequestParserTest, UntrustworthyFramingIsRefused) {
  // A well-formed transfer coding on its own gets 501, as it is valid but not supported; malformed
  // or contradictory heads get 400. The counts 29 and 20 include the embedded NUL and the closing
  // empty line, so editing those texts means recounting.
  const FramingCase cases[] = {
      {"chunked body", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"any coding", "GET /x HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
      {"coding beside a length", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", 400},
      {"empty coding", "POST /x HTTP/1.1\r\nTransfer-Encoding: \r\n\r\n", 400},
      {"coding with a bad character", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked;x\r\n\r\n", 400},
      {"two lengths", "POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", 400},
      {"length with letters", "POST /x HTTP/1.1\r\nContent-Length: 5abc\r\n\r\n", 400},
      {"length with a sign", "POST /x HTTP/1.1\r\nContent-Length: +5\r\n\r\n", 400},
      {"length as a list", "POST /x HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\n", 400},
      {"length not a number", "POST /x HTTP/1.1\r\nContent-Length: abc\r\n\r\n", 400},
      {"blank before the colon", "GET /x HTTP/1.1\r\nAccept : text/html\r\n\r\n", 400},
      {"tab before the colon", "GET /x HTTP/1.1\r\nContent-Length\t: 0\r\n\r\n", 400},
      {"no colon", "GET /x HTTP/1.1\r\nno colon here\r\n\r\n", 400},
      {"empty name", "GET /x HTTP/1.1\r\n: v\r\n\r\n", 400},
      {"obs-fold", "GET /x HTTP/1.1\r\nX-A: 1\r\n  continued\r\n\r\n", 400},
      {"bare CR in the path", "GET /defa\rult.htm HTTP/1.1\r\n\r\n", 400},
      {"bare CR in a header", "GET /x HTTP/1.1\r\nX-A: 1\rX-B: 2\r\n\r\n", 400},
      {"CR CR LF", "GET /x HTTP/1.1\r\r\n\r\n", 400},
      {"NUL in a header", std::string("GET /x HTTP/1.1\r\nX-A: a\0b\r\n\r\n", 29), 400},
      {"NUL in the request line", std::string("GET /x\0 HTTP/1.1\r\n\r\n", 20), 400},
  };
  for (const FramingCase& c : cases) {
    Parsed p;
    // The added bytes are the end of a chunked body. They also give a parser that wrongly went on
    // something to read.
    FeedPieces(p, {c.head + "0\r\n\r\n"});
    EXPECT_TRUE(p.parser.IsRejected()) << c.name;
    EXPECT_EQ(p.parser.RejectStatus(), c.status) << c.name;
    EXPECT_FALSE(p.parser.IsComplete()) << c.name;
  }
}

TEST(RequestParserTest, StopsAfterTheEmptyLineSoPipelinedBytesRemain) {
  Parsed p;
  const std::string first = "GET /a HTTP/1.1\r\n\r\n";
  FeedPieces(p, {first + "GET /b HTTP/1.1\r\n\r\n"});
  ASSERT_TRUE(p.parser.IsComplete());
  EXPECT_EQ(p.request.m_strPath, "/a");
  // The first request is 19 bytes long, so pos is 19, the start of the second.
  EXPECT_EQ(p.pos, static_cast<int>(first.size()));
}

TEST(RequestParserTest, BodyIsCutAtContentLength) {
  Parsed p;
  const std::string head = "POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
  FeedPieces(p, {head + "abcdefgh"});
  ASSERT_TRUE(p.parser.IsComplete());
  // Eight bytes follow the head but the length is 5, so "fgh" stays unread.
  EXPECT_EQ(std::string(p.request.m_body.begin(), p.request.m_body.end()), "abcde");
  EXPECT_EQ(p.request.m_nContentLength, 5);
  // pos stops after the body, where a pipelined request would begin.
  EXPECT_EQ(p.pos, static_cast<int>(head.size()) + 5);
}

TEST(RequestParserTest, BodyAndHeadersInPieces) {
  Parsed p;
  // The cuts fall inside a header name, between CR and LF, and twice in the body. The body gathers
  // 2 + 2 + 3 bytes, and XYZ lies past the length of 7.
  FeedPieces(p, {"POST /x HTTP/1.1\r\nConte", "nt-Length: 7\r", "\n\r\nab", "cd", "efgXYZ"});
  ASSERT_TRUE(p.parser.IsComplete());
  EXPECT_EQ(std::string(p.request.m_body.begin(), p.request.m_body.end()), "abcdefg");
}

TEST(RequestParserTest, WaitsForTheRestOfTheBody) {
  Parsed p;
  FeedPieces(p, {"POST /x HTTP/1.1\r\nContent-Length: 4\r\n\r\nab"});
  EXPECT_FALSE(p.parser.IsComplete());
  // Two of four bytes have come, so the parser stays in the body state for the next Feed.
  EXPECT_EQ(p.parser.m_nState, CRequestParser::kBody);
}

struct LengthCase {
  const char* value;
  std::int64_t length;
};

TEST(RequestParserTest, ContentLengthIsItsDigits) {
  // Blanks around the digits do not count, and leading zeros do not make the number octal.
  const LengthCase cases[] = {{"12", 12}, {"  7 ", 7}, {"0", 0}, {"007", 7}};
  for (const LengthCase& c : cases) {
    Parsed p;
    // Twenty bytes are more than the longest length here, so the body size shows the length
    // applied and not where the input ended.
    FeedPieces(p, {std::string("POST /x HTTP/1.1\r\nContent-Length: ") + c.value + "\r\n\r\n" +
                   std::string(20, 'z')});
    EXPECT_TRUE(p.parser.IsComplete()) << c.value;
    EXPECT_FALSE(p.parser.IsRejected()) << c.value;
    EXPECT_EQ(p.request.m_nContentLength, c.length) << c.value;
    EXPECT_EQ(p.request.m_body.size(), static_cast<std::size_t>(c.length)) << c.value;
  }
}

TEST(RequestParserTest, NoContentLengthCompletesAtTheEmptyLine) {
  Parsed p;
  // An empty Content-Length counts as none, unlike an empty Transfer-Encoding, which is refused
  // above.
  FeedPieces(p, {"GET /x HTTP/1.1\r\nContent-Length:\r\n\r\nrest"});
  ASSERT_TRUE(p.parser.IsComplete());
  EXPECT_TRUE(p.request.m_body.empty());
}

struct RejectCase {
  const char* name;
  std::vector<std::string> pieces;
};

// The names differ, so the count of lines and the count of stored headers agree.
std::string ManyHeaders(int count) {
  std::string text = "GET / HTTP/1.1\r\n";
  for (int i = 0; i < count; ++i) text += "X-" + std::to_string(i) + ": v\r\n";
  return text + "\r\n";
}

TEST(RequestParserTest, LimitsRejectTheRequest) {
  const std::string longLine(kMaxLineLength + 1, 'a');
  // In the case across receives each piece holds 9000 letters, below the limit, but the joined
  // line is over it, so the length has to be counted across calls. The length 1048577 is one byte
  // over 1 MiB and is refused from the head alone. The huge one does not fit 64 bits and must not
  // wrap to a small number.
  const RejectCase cases[] = {
      {"line over 16 KiB in one piece", {"GET /" + longLine + " HTTP/1.1\r\n\r\n"}},
      {"line over 16 KiB across receives",
       {"GET / HTTP/1.1\r\nX: " + longLine.substr(0, 9000), longLine.substr(0, 9000) + "\r\n\r\n"}},
      {"more than 100 header lines", {ManyHeaders(kMaxHeaderLines + 1)}},
      {"body over 1 MiB", {"POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n"}},
      {"huge Content-Length", {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n"}},
      {"negative Content-Length", {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\nabc"}},
  };
  for (const RejectCase& c : cases) {
    Parsed p;
    FeedPieces(p, c.pieces);
    EXPECT_TRUE(p.parser.IsRejected()) << c.name;
    EXPECT_FALSE(p.parser.IsComplete()) << c.name;
    EXPECT_TRUE(p.request.m_body.empty()) << c.name;
  }
}

TEST(RequestParserTest, LimitsThemselvesAreAllowed) {
  Parsed atHeaders;
  FeedPieces(atHeaders, {ManyHeaders(kMaxHeaderLines)});
  EXPECT_TRUE(atHeaders.parser.IsComplete());

  Parsed atLine;
  // "X: " takes three characters, so the line is exactly at the limit and its line end is not
  // counted.
  FeedPieces(atLine, {"GET / HTTP/1.1\r\nX: " + std::string(kMaxLineLength - 3, 'a') + "\r\n\r\n"});
  EXPECT_TRUE(atLine.parser.IsComplete());
  EXPECT_EQ(atLine.request.GetHeader("x").size(), kMaxLineLength - 3);

  Parsed atBody;
  const std::string body(kMaxBodyLength, 'b');
  // The length is written out, so it has to change together with kMaxBodyLength.
  FeedPieces(atBody, {"POST / HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n", body});
  EXPECT_TRUE(atBody.parser.IsComplete());
  EXPECT_EQ(atBody.request.m_body.size(), body.size());
}

TEST(RequestParserTest, ResetStartsAFreshRequest) {
  Parsed p;
  FeedPieces(p, {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"});
  ASSERT_TRUE(p.parser.IsRejected());
  p.parser.Reset();
  // Reset is not given the request, so what the refused one left there is cleared by replacing it.
  p.request = CRequest();
  FeedPieces(p, {"GET /again HTTP/1.1\r\n\r\n"});
  EXPECT_TRUE(p.parser.IsComplete());
  EXPECT_EQ(p.request.m_strPath, "/again");
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// Keeps what it is given, up to a bound past which it fails.
class CountingSink : public CBodySink {
 public:
  // The text is held by reference so the test can read it while the request owns the sink; it has
  // to outlive the calls to Take.
  explicit CountingSink(std::string& kept, std::size_t failPast = SIZE_MAX) : m_kept(kept), m_failPast(failPast) {}
  bool Take(const char* data, std::size_t size) override {
    // A piece that would pass the bound is refused whole, with no part of it kept.
    if (m_kept.size() + size > m_failPast) return false;
    m_kept.append(data, size);
    return true;
  }

 private:
  std::string& m_kept;
  std::size_t m_failPast;
};

TEST(RequestParserTest, ABodySinkSetAfterTheHeadTakesTheBodyPastTheMemoryBound) {
  const std::string body(kMaxBodyLength + 5000, 'z');
  const std::string head = "POST /up HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  struct Case {
    const char* name;
    std::size_t failPast;
    bool complete;
  } cases[] = {{"kept whole", SIZE_MAX, true}, {"the sink fails half way", body.size() / 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRequestParser parser;
    CRequest request;
    const std::string bytes = head + body + "GET /next HTTP/1.1\r\n\r\n";
    int pos = 0;
    const int first = static_cast<int>(head.size()) + 10;
    // The first receive holds the head and ten body bytes. FeedHead stops before those, and does
    // not refuse a length above the memory bound, so a sink can still be chosen.
    parser.FeedHead(request, bytes.data(), first, pos);
    ASSERT_EQ(parser.m_nState, CRequestParser::kBody);
    std::string kept;
    request.m_pBodySink = std::make_unique<CountingSink>(kept, c.failPast);
    // pos is carried over from FeedHead, so this call starts at the ten body bytes.
    parser.Feed(request, bytes.data(), first, pos);
    // The rest in receives of 16 KiB, as the engine reads them.
    for (std::size_t at = static_cast<std::size_t>(first); at < bytes.size() && !parser.IsComplete() &&
                                                         !parser.IsRejected();
         at += 16384) {
      const int n = static_cast<int>(std::min<std::size_t>(16384, bytes.size() - at));
      pos = 0;
      parser.Feed(request, bytes.data() + at, n, pos);
      if (parser.IsComplete()) {
        // at + pos is the place in the whole input where the parser stopped; the next request has
        // to begin there.
        EXPECT_EQ(bytes.substr(at + static_cast<std::size_t>(pos)), "GET /next HTTP/1.1\r\n\r\n");
      }
    }
    EXPECT_EQ(parser.IsComplete(), c.complete);
    EXPECT_EQ(parser.IsRejected(), !c.complete);
    if (c.complete) {
      EXPECT_EQ(kept, body);
      EXPECT_EQ(request.m_nBodyRead, static_cast<std::int64_t>(body.size()));
    } else {
      // The request was well formed and the failure was on the server's side, hence not a 400.
      EXPECT_EQ(parser.RejectStatus(), 500);
    }
    EXPECT_TRUE(request.m_body.empty());
  }
}

}  // namespace
}  // namespace velto

/*
 * Checks the bytes a response would send and the buffer that holds them. One group of tests builds
 * an answer, lets WriteAnswer put its text into a CResponse and reads it back through Pending,
 * covering status line, headers, date and error page. The other works on CResponse itself, where
 * Append adds bytes, Consume drops them from the front, and ReadNextChunk refills the buffer from
 * the open file. All of them rely on m_nPending, which says how many bytes at the front of m_send
 * count.
 */
#include "http/Response.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "gallery/Templates.h"
#include "gallery/pages/ErrorPage.h"
#include "http/AnswerWriter.h"
#include "http/ErrorPage.h"
#include "http/ResponseHead.h"
#include "platform/GmtDate.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

// m_send is usually larger than its content, so the copy stops at m_nPending; what lies behind is
// not part of the response.
std::string Pending(const CResponse& response) { return std::string(response.m_send.data(), response.m_nPending); }

// Only the shape is matched, because the header carries the time at which the test runs.
const std::regex kDateLine(
    "Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d\\d "
    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
    "\\d\\d:\\d\\d:\\d\\d GMT\r\n");

TEST(ResponseTest, NotFoundOnAKeepAliveConnection) {
  CResponse response;
  WriteAnswer(MakeErrorAnswer(404, &GalleryErrorPage), {.keepAlive = true}, response);
  const std::string bytes = Pending(response);
  EXPECT_EQ(response.m_nStatus, 404);

  const std::string head =
      "HTTP/1.1 404 Not Found\r\n"
      "Server: fenwyr webserver 1.5\r\n"
      "Connection: Keep-Alive\r\n";
  ASSERT_EQ(bytes.compare(0, head.size(), head), 0) << bytes;

  std::smatch date;
  const std::string rest = bytes.substr(head.size());
  // match_continuous ties the match to the start of rest, so the date has to follow the Connection
  // line directly.
  ASSERT_TRUE(std::regex_search(rest, date, kDateLine, std::regex_constants::match_continuous)) << rest;
  // "Date: " is 6 characters, the date 29 and the line end 2.
  EXPECT_EQ(date.length(0), 6 + 29 + 2);

  const std::string afterDate = rest.substr(date.length(0));
  const std::string lengthName = "Content-Length: ";
  ASSERT_EQ(afterDate.compare(0, lengthName.size(), lengthName), 0) << afterDate;
  const std::size_t headEnd = afterDate.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos);
  const std::string page = afterDate.substr(headEnd + 4);
  // Taking all the text up to the end of the head as the number works only because Content-Length
  // is the last header.
  EXPECT_EQ(std::stoul(afterDate.substr(lengthName.size(), headEnd - lengthName.size())), page.size());
  // No other header: no Content-Type, no cache headers.
  EXPECT_EQ(afterDate.find("\r\n"), headEnd);

  // The page is the error template with the title as its one argument, in its last cell.
  std::string format;
  ASSERT_TRUE(LoadTemplate(137, format));
  const std::size_t placeholder = format.find("%s");
  ASSERT_NE(placeholder, std::string::npos);
  // The expected page is built by hand: the text before the placeholder, the title, then the text
  // after its two characters.
  EXPECT_EQ(page, format.substr(0, placeholder) + "HTTP Error 404 - Not Found" + format.substr(placeholder + 2));
  const std::size_t lastCell = page.rfind("<td");
  ASSERT_NE(lastCell, std::string::npos);
  const std::size_t cellText = page.find('>', lastCell) + 1;
  EXPECT_EQ(page.substr(cellText, page.find("</td>", cellText) - cellText), "HTTP Error 404 - Not Found");
  EXPECT_NE(page.find("The page cannot be displayed"), std::string::npos);
}

TEST(ResponseTest, ErrorPagesCarryTheirTitleAndCloseWithoutKeepAlive) {
  struct Case {
    int code;
    const char* statusLine;
    const char* title;
  };
  const Case cases[] = {
      {400, "HTTP/1.1 400 Bad Request\r\n", "HTTP Error 400 - Bad Request"},
      {403, "HTTP/1.1 403 Forbidden\r\n", "HTTP Error 403 - Forbidden"},
      {501, "HTTP/1.1 501 Not Implemented\r\n", "HTTP Error 501 - Not Implemented"},
      {503, "HTTP/1.1 503 Service Unavailable\r\n", "HTTP Error 503"},
      // Not in the tables: a server fault, never an empty status line.
      {418, "HTTP/1.1 500 Internal Server Error\r\n", "HTTP Error 500 - Server Error"},
  };
  for (const Case& c : cases) {
    CResponse response;
    WriteAnswer(MakeErrorAnswer(c.code, &GalleryErrorPage), {}, response);
    const std::string bytes = Pending(response);
    // rfind with position 0 looks only at the start, so this is a prefix test.
    EXPECT_EQ(bytes.rfind(c.statusLine, 0), 0u) << bytes;
    EXPECT_NE(bytes.find("\r\nConnection: close\r\n"), std::string::npos) << c.code;
    EXPECT_NE(bytes.find(std::string("<td>") + c.title + "</td>"), std::string::npos) << c.code;
    // The status kept is the one sent, so 418 is recorded as 500.
    EXPECT_EQ(response.m_nStatus, KnownStatus(c.code));
  }
}

// The protocol layer alone (no site registered) still answers with a page
// that names the status, its length stated.
TEST(ResponseTest, WithoutASitePageTheTitleStandsAlone) {
  CResponse response;
  // Without a page function the answer falls back to the protocol layer's own page.
  WriteAnswer(MakeErrorAnswer(404, nullptr), {}, response);
  const std::string bytes = Pending(response);
  const std::string page = bytes.substr(bytes.find("\r\n\r\n") + 4);
  EXPECT_NE(page.find("<title>HTTP Error 404 - Not Found</title>"), std::string::npos) << page;
  EXPECT_NE(bytes.find("Content-Length: " + std::to_string(page.size()) + "\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(std::get<std::string>(MakeErrorAnswer(404, &GalleryErrorPage).Body()),
            GalleryErrorPage("HTTP Error 404 - Not Found"));
}

TEST(ResponseTest, ErrorTitlesAreAColumnOfTheStatusTable) {
  EXPECT_EQ(ErrorTitle(403), "HTTP Error 403 - Forbidden");
  EXPECT_EQ(ErrorTitle(503), "HTTP Error 503");
  // The fallback here is 404's title, yet the error answer for 418 above carries 500's. An unknown
  // code therefore has to be replaced before its title is looked up.
  EXPECT_EQ(ErrorTitle(416), "HTTP Error 404 - Not Found") << "a code without a title has 404's";
  EXPECT_EQ(ErrorTitle(299), "HTTP Error 404 - Not Found");
}

TEST(ResponseTest, StatusTexts) {
  EXPECT_EQ(StatusText(200), "200 OK");
  EXPECT_EQ(StatusText(302), "302 Redirection");
  EXPECT_EQ(StatusText(304), "304 Not Modified");
  EXPECT_EQ(StatusText(206), "206 Partial Content");
  EXPECT_EQ(StatusText(416), "416 Range Not Satisfiable");
  // The gallery's pages keep their own spelling of 200; other codes are shared.
  EXPECT_EQ(PageStatusText(200), "200 Ok");
  EXPECT_EQ(PageStatusText(403), "403 Forbidden");
  EXPECT_EQ(PageStatusText(299), "500 Internal Server Error");
}

// A code the table lacks must never give "HTTP/1.1 \r\n": it is a fault of
// the server, answered and recorded as 500.
TEST(ResponseTest, UnknownCodeIsSentAs500) {
  EXPECT_EQ(StatusText(299), "500 Internal Server Error");
  CResponse response;
  WriteAnswer(CAnswer::File(299), {}, response);
  EXPECT_EQ(Pending(response).rfind("HTTP/1.1 500 Internal Server Error\r\n", 0), 0u);
  EXPECT_EQ(response.m_nStatus, 500);
}

TEST(ResponseTest, HttpDateIsRfc1123InUtc) {
  const std::time_t when = 784111777;
  EXPECT_EQ(HttpDate(&when), "Sun, 06 Nov 1994 08:49:37 GMT");
  // 2000 is a leap year because it divides by 400; a rule that skipped all century years would
  // give 1 March.
  const std::time_t leap = 951782400;  // 29 February 2000, 00:00:00 UTC
  EXPECT_EQ(HttpDate(&leap), "Tue, 29 Feb 2000 00:00:00 GMT");
  // Without an argument the result changes with the clock, so only the fixed width can be checked.
  EXPECT_EQ(HttpDate().size(), 29u);
}

TEST(ResponseTest, HeadersAreAppendedBehindPendingBytes) {
  CResponse response;
  CAnswer answer = CAnswer::File(206);
  // The length is beyond 32 bits, so it has to stay a 64-bit number all the way into the text.
  answer.Add("Content-Type", "image/jpeg").Add("Content-Length", 5000000000LL);
  WriteAnswer(std::move(answer), {}, response);
  const std::string bytes = Pending(response);
  EXPECT_EQ(bytes.rfind("HTTP/1.1 206 Partial Content\r\nServer: fenwyr webserver 1.5\r\nConnection: close\r\n", 0),
            0u);
  const std::string tail = "Content-Type: image/jpeg\r\nContent-Length: 5000000000\r\n\r\n";
  // The date in the middle varies, so start and end are compared apart. The end shows the added
  // headers in the order of the Add calls, then the empty line.
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  EXPECT_EQ(response.m_nStatus, 206);
}

TEST(ResponseTest, AppendGrowsByTheNextMultipleOf16384AboveTheText) {
  CResponse response;
  ASSERT_EQ(response.m_send.size(), 16384u);
  response.Append(std::string(100, 'h'));
  response.Append(std::string(16284, 'f'));  // exactly fills: no growth
  EXPECT_EQ(response.m_send.size(), 16384u);

  const std::string big(20000, 'b');
  response.Append(big);
  // The text of 20000 bytes rounds up to 32768, which is added to the 16384 bytes already pending.
  EXPECT_EQ(response.m_send.size(), 16384u + 2 * 16384u);
  EXPECT_EQ(response.m_nPending, 16384u + 20000u);
  const std::string bytes = Pending(response);
  EXPECT_EQ(bytes, std::string(100, 'h') + std::string(16284, 'f') + big);

  response.Append(std::string(16384, 'x'));  // a whole multiple still gets a step more
  // Growth counts from the pending bytes, not from the old buffer size: 36384 pending plus 32768
  // gives 69152, where the old size of 49152 would have given 81920.
  EXPECT_EQ(response.m_send.size(), 16384u + 20000u + 2 * 16384u);
}

TEST(ResponseTest, ConsumeKeepsTheRestAtTheFront) {
  CResponse response;
  response.Append("abcdefgh");
  response.Consume(3);
  EXPECT_EQ(Pending(response), "defgh");
  EXPECT_EQ(response.m_send.size(), 16384u);
  // Only five bytes are left, so asking for 99 empties the buffer and must not wrap the unsigned
  // count.
  response.Consume(99);
  EXPECT_EQ(response.m_nPending, 0u);
}

std::string Pattern(std::size_t size) {
  std::string content(size, '\0');
  // The i / 251 term shifts the letters every 251 bytes, so a chunk that was repeated, skipped or
  // swapped would show up in the comparison.
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return content;
}

// Reads chunks until the end, returning what was read and each chunk's size.
std::string ReadAllChunks(CResponse& response, std::vector<std::size_t>& sizes) {
  std::string read;
  while (response.ReadNextChunk()) {
    sizes.push_back(response.m_nPending);
    // Each chunk replaces the one before it, so it has to be copied out before the next call.
    read += Pending(response);
  }
  return read;
}

TEST(ResponseTest, ReadNextChunkReadsTheWholeFileInBufferSizedChunks) {
  test::TempDir dir;
  const std::string content = Pattern(40000);
  const std::string path = dir.WriteFile("photo.jpg", content);
  CResponse response;
  ASSERT_TRUE(response.m_hFile.OpenForRead(path));
  std::vector<std::size_t> sizes;
  EXPECT_EQ(ReadAllChunks(response, sizes), content);
  // 16384 + 16384 + 7232 makes 40000, so the last chunk is short and no empty one follows.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{16384, 16384, 7232}));
  EXPECT_FALSE(response.m_hFile.IsOpen());
  EXPECT_EQ(response.m_nPending, 0u);
}

TEST(ResponseTest, ReadNextChunkStopsAtTheRemainingCount) {
  test::TempDir dir;
  const std::string content = Pattern(40000);
  const std::string path = dir.WriteFile("photo.jpg", content);
  CResponse response;
  ASSERT_TRUE(response.m_hFile.OpenForRead(path));
  ASSERT_TRUE(response.m_hFile.Seek(1000));
  // The count ends the reading, not the end of the file: 19000 bytes still lie behind the range.
  // 20000 splits into 16384 and 3616.
  response.m_nFileRemaining = 20000;  // a range of 20000 bytes from 1000
  std::vector<std::size_t> sizes;
  EXPECT_EQ(ReadAllChunks(response, sizes), content.substr(1000, 20000));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{16384, 3616}));
  EXPECT_EQ(response.m_nFileRemaining, 0);
  EXPECT_FALSE(response.m_hFile.IsOpen());
}

TEST(ResponseTest, ResetForgetsTheResponse) {
  test::TempDir dir;
  CResponse response;
  response.Append("HTTP/1.1 200 Ok\r\n\r\n");
  response.m_nStatus = 200;
  EXPECT_EQ(Pending(response), "HTTP/1.1 200 Ok\r\n\r\n");
  EXPECT_EQ(response.m_nStatus, 200);
  ASSERT_TRUE(response.m_hFile.OpenForRead(dir.WriteFile("a.txt", "abc")));
  response.m_nFileRemaining = 2;
  response.Reset();
  EXPECT_EQ(response.m_nPending, 0u);
  EXPECT_EQ(response.m_send.size(), 16384u);
  EXPECT_FALSE(response.m_hFile.IsOpen());
  // -1 stands for no limit; 0 would mean that a range has been read to its end.
  EXPECT_EQ(response.m_nFileRemaining, -1);
  EXPECT_EQ(response.m_nStatus, 0);
}

}  // namespace
}  // namespace velto

// The one writer of answers: each body kind framed by its length, a HEAD
// cut to the head whatever the body, keep-alive only where both sides allow
// it, and each kind's own spelling of its head.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "http/AnswerWriter.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

// Exercises the writing of answers without a socket: a test builds a CAnswer, hands it to
// WriteAnswer or AnswerHead, and checks the bytes that come out. WriteAnswer leaves the head, and
// possibly some of the body, in the response's send buffer, of which only the first m_nPending
// bytes count. Rest then plays the send loop, and every step it takes refills that same buffer, so
// the pending bytes must be copied out before Rest is called.
std::string Pending(const CResponse& response) { return std::string(response.m_send.data(), response.m_nPending); }

// Everything the send loop would send after the pending bytes.
std::string Rest(CResponse& response) {
  std::string rest;
  // A body made by a source is drawn through ProduceNextPiece; anything else goes through
  // ReadNextChunk, which ends the loop at once when nothing is left to read.
  if (response.m_pBody) {
    while (response.ProduceNextPiece()) rest += Pending(response);
  } else {
    while (response.ReadNextChunk()) rest += Pending(response);
  }
  return rest;
}

// Yields one piece per call whatever the limit, so a body arrives in several steps; false means
// the end, and out is then left untouched.
class PiecesSource : public CBodySource {
 public:
  explicit PiecesSource(std::vector<std::string> pieces) : m_pieces(std::move(pieces)) {}
  bool Produce(std::string& out, std::size_t /*limit*/) override {
    if (m_nNext == m_pieces.size()) return false;
    out += m_pieces[m_nNext++];
    return true;
  }

 private:
  std::vector<std::string> m_pieces;
  std::size_t m_nNext = 0;
};

TEST(AnswerWriterTest, EveryBodyKindIsFramedByItsLengthAndAHeadIsItsHeadAlone) {
  test::TempDir dir;
  const std::string path = dir.WriteFile("digits.txt", "0123456789");
  enum class Body { kBytes, kFilePart, kSource };
  struct Case {
    Body body;
    std::string expected;
  } cases[] = {
      {Body::kBytes, "hello"},
      {Body::kFilePart, "23456"},  // from offset 2, 5 bytes, of a longer file
      {Body::kSource, "one two three"},
  };
  for (const Case& c : cases) {
    for (bool head : {false, true}) {
      SCOPED_TRACE(c.expected + (head ? " HEAD" : " GET"));
      // Built anew each round, because WriteAnswer takes the answer by move and an open file or
      // source goes with it.
      CAnswer answer = CAnswer::File(200);
      // The length is asked for before any body is set, so its value has to be worked out when the
      // head is written: "hello" gives 5, the file part 5 and not the file's 10.
      answer.Add("Content-type", "text/plain").AddLength();
      if (c.body == Body::kBytes) answer.SetBytes(c.expected);
      if (c.body == Body::kFilePart) {
        CFile file;
        ASSERT_TRUE(file.OpenForRead(path));
        answer.SetFile(std::move(file), 2, 5);
      }
      // A source does not tell its size, so it is passed along: 4 + 4 + 5 = 13 bytes.
      if (c.body == Body::kSource)
        answer.SetSource(std::make_shared<PiecesSource>(std::vector<std::string>{"one ", "two ", "three"}), 13);

      CResponse response;
      WriteAnswer(std::move(answer), {.headOnly = head, .keepAlive = true}, response);
      const std::string bytes = Pending(response);
      const std::size_t end = bytes.find("\r\n\r\n");
      ASSERT_NE(end, std::string::npos) << bytes;
      const std::string headText = bytes.substr(0, end + 4);
      EXPECT_NE(headText.find("\r\nContent-length: " + std::to_string(c.expected.size()) + "\r\n"), std::string::npos)
          << headText;
      if (head) {
        // Nothing may follow the blank line, and neither file nor source may stay behind for the
        // send loop to find.
        EXPECT_EQ(bytes.size(), headText.size());
        EXPECT_FALSE(response.m_hFile.IsOpen());
        EXPECT_FALSE(response.m_pBody);
      } else {
        std::string body = bytes.substr(end + 4);
        body += Rest(response);
        EXPECT_EQ(body, c.expected);
      }
    }
  }
}

TEST(AnswerWriterTest, AnEmptyFileLeavesNothingToSend) {
  test::TempDir dir;
  CFile file;
  ASSERT_TRUE(file.OpenForRead(dir.WriteFile("empty.txt", "")));
  CAnswer answer = CAnswer::File(200);
  answer.AddLength();
  answer.SetFile(std::move(file), 0, 0);
  CResponse response;
  WriteAnswer(std::move(answer), {}, response);
  EXPECT_NE(Pending(response).find("\r\nContent-length: 0\r\n\r\n"), std::string::npos);
  // The file was open when handed over, yet with 0 bytes to send the response must not hold on to
  // it.
  EXPECT_FALSE(response.m_hFile.IsOpen());
}

TEST(AnswerWriterTest, TheConnectionIsKeptOnlyWhenBothSidesAllowIt) {
  struct Case {
    bool framingKeeps;
    bool answerEndsIt;
    const char* connection;
  } cases[] = {
      {true, false, "Keep-Alive"},
      {true, true, "close"},  // a folder's answer, which has no length
      {false, false, "close"},
      {false, true, "close"},
  };
  for (const Case& c : cases) {
    CAnswer answer = CAnswer::File(200);
    if (c.answerEndsIt) answer.EndsConnection();
    answer.SetBytes("\r\n");
    CResponse response;
    WriteAnswer(std::move(answer), {.keepAlive = c.framingKeeps}, response);
    EXPECT_NE(Pending(response).find(std::string("\r\nConnection: ") + c.connection + "\r\n"), std::string::npos)
        << Pending(response);
    // The flag must agree with the header, or the server would treat the connection otherwise than
    // it told the client.
    EXPECT_EQ(response.m_bKeepAlive, std::string(c.connection) == "Keep-Alive");
  }
}

TEST(AnswerWriterTest, EachKindSpellsItsHeadItsOwnWay) {
  CAnswer file = CAnswer::File(200);
  file.AddLength();
  CAnswer error = CAnswer::Error(404, "page");
  CAnswer page = CAnswer::Page(200);
  page.AddLength().AddConnection();
  const std::string fileHead = AnswerHead(file, false);
  const std::string errorHead = AnswerHead(error, false);
  const std::string pageHead = AnswerHead(page, false);

  // The date changes from run to run, so the head is compared up to it and again from " GMT" on;
  // rfind from position 0 matches a prefix only.
  EXPECT_EQ(fileHead.rfind("HTTP/1.1 200 OK\r\nServer: fenwyr webserver 1.5\r\nConnection: close\r\nDate: ", 0), 0u);
  EXPECT_TRUE(fileHead.ends_with(" GMT\r\nContent-length: 0\r\n\r\n")) << fileHead;
  EXPECT_EQ(errorHead.rfind("HTTP/1.1 404 Not Found\r\nServer: fenwyr webserver 1.5\r\nConnection: close\r\nDate: ", 0),
            0u);
  EXPECT_TRUE(errorHead.ends_with(" GMT\r\nContent-Length: 4\r\n\r\n")) << errorHead;
  // A page's head has no date and names the connection only where AddConnection put it, so it can
  // be compared whole.
  EXPECT_EQ(pageHead,
            "HTTP/1.1 200 Ok\r\nServer: fenwyr webserver 1.5\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

TEST(AnswerWriterTest, DroppableLinesGoOnlyWhenTheHeadWouldPassItsLimit) {
  const std::string cookie = "Set-Cookie: " + std::string(100, 'c') + "\r\n";
  // The cookie line takes 114 bytes and the rest of the head 93: together 207, which fits in 1000
  // but not in 100, while the 93 alone fit in both.
  for (std::size_t limit : {std::size_t{1000}, std::size_t{100}}) {
    CAnswer answer = CAnswer::Page(200);
    answer.AddDroppableLines(cookie).AddLength().Add("Content-Type", "text/html");
    answer.LimitHead(limit);
    const std::string head = AnswerHead(answer, true);
    EXPECT_EQ(head.find("Set-Cookie") != std::string::npos, limit == 1000) << head;
    EXPECT_TRUE(head.ends_with("Content-Length: 0\r\nContent-Type: text/html\r\n\r\n")) << head;
  }
}

}  // namespace
}  // namespace velto

// The daily server log: file name, heading, line format and its limits.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <regex>
#include <string>

#include "server/ServerLog.h"
#include "tests/support/EchoHandler.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace velto::test {
namespace {

// Drives the server log through its public calls and checks the bytes that end up on disk. The
// fixture gives each test a fresh home with a Log folder; a test logs lines, then reads the day's
// file back and compares it with a heading built here from the local date. File name and heading
// are worked out at each call, so both follow the clock. The last test runs a whole server without
// the folder instead.
std::string Today(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[128];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

class ServerLogTest : public ::testing::Test {
 protected:
  void SetUp() override { m_home.MakeDir("Log"); }
  std::string LogText() {
    // Flushed first, so that the lines logged so far are in the file when it is read.
    m_log.Flush();
    return m_home.ReadFile(Today("Log/ Srv %Y%m%d.txt"));
  }
  std::string Heading() { return "Server Log for " + Today("%A, %B %d, %Y") + "\r\n\r\n"; }

  // Declared before the log, which takes its path from it and is destroyed first.
  TempDir m_home;
  CServerLog m_log{m_home.Path("Log")};
};

TEST_F(ServerLogTest, DailyFileStartsWithItsHeadingOnceAndThenHoldsTheLines) {
  m_log.Log(LogLevel::kInformation, "first %d", 1);
  m_log.Log(LogLevel::kError, "second %s", "line");
  std::string text = LogText();
  ASSERT_EQ(text.rfind(Heading(), 0), 0u) << text;
  std::string lines = text.substr(Heading().size());
  // "LOG level:" TAB stamp ("%x hh:mm:ss") TAB message CR LF, in call order.
  const std::regex format(
      "LOG 0:\t[^\t]+ [0-9]{2}:[0-9]{2}:[0-9]{2}\tfirst 1\r\n"
      "LOG 3:\t[^\t]+ [0-9]{2}:[0-9]{2}:[0-9]{2}\tsecond line\r\n");
  // regex_match must cover the whole text, so an extra or missing line fails too.
  EXPECT_TRUE(std::regex_match(lines, format)) << lines;
  std::size_t stampStart = lines.find('\t') + 1;
  EXPECT_LE(lines.find('\t', stampStart) - stampStart, 24u);

  m_log.Log(LogLevel::kInformation, "later");
  text = LogText();
  EXPECT_EQ(text.find("Server Log for"), text.rfind("Server Log for"));  // heading written once
  EXPECT_NE(text.find("\tlater\r\n"), std::string::npos);
}

TEST_F(ServerLogTest, PercentInTheMessageIsWrittenUnchanged) {
  m_log.Log(LogLevel::kError, "%s", "100% done %d %s %n");
  EXPECT_NE(LogText().find("\t100% done %d %s %n\r\n"), std::string::npos);
}

TEST_F(ServerLogTest, LongLineIsCutAt255AndTheNextFollowsWithoutABreak) {
  // The prefix counts towards the 255: with a 24-character stamp, 7 + 24 + 1 = 32 go before the
  // message and 223 x's remain.
  m_log.Log(LogLevel::kError, "%s", std::string(400, 'x').c_str());
  m_log.Log(LogLevel::kInformation, "next");
  std::string lines = LogText().substr(Heading().size());
  std::size_t next = lines.find("LOG 0:");
  ASSERT_NE(next, std::string::npos);
  EXPECT_EQ(next, 255u);  // no CR LF between the cut line and the next
  EXPECT_EQ(lines.substr(0, 255).find('\r'), std::string::npos);
  EXPECT_EQ(lines.substr(250, 5), "xxxxx");
}

TEST_F(ServerLogTest, LevelsAboveFourAreDropped) {
  m_log.Log(static_cast<LogLevel>(7), "never");
  m_log.Log(static_cast<LogLevel>(5), "never either");
  m_log.Log(static_cast<LogLevel>(4), "kept");
  std::string text = LogText();
  // Finds either dropped line, as both begin with this word.
  EXPECT_EQ(text.find("never"), std::string::npos);
  EXPECT_NE(text.find("LOG 4:\t"), std::string::npos);
}

TEST_F(ServerLogTest, LevelSevenAloneCreatesNoFile) {
  m_log.Log(static_cast<LogLevel>(7), "never");
  m_log.Flush();
  struct stat info;
  // A failing stat shows that neither the constructor, the dropped line nor Flush created the
  // file.
  EXPECT_NE(stat(m_home.Path(Today("Log/ Srv %Y%m%d.txt")).c_str(), &info), 0);
}

// Without the fixture, whose SetUp would make the folder.
TEST(ServerLogWithoutFolderTest, NothingIsWrittenAndTheServerWorksOn) {
  EchoHandler handler;
  TestServer::Options options;
  options.withLogDir = false;
  TestServer server(handler, options);
  ASSERT_TRUE(server.Start());                                  // logs "Web Server starting ..." and "Listening"
  auto response = Exchange(server.Port(), "NONSENSE\r\n\r\n");  // logs an error line
  EXPECT_FALSE(response);
  response = Exchange(server.Port(), "GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  server.Log().Flush();
  struct stat info;
  EXPECT_NE(stat(server.Home().Path("Log").c_str(), &info), 0);  // the folder is never made
}

}  // namespace
}  // namespace velto::test

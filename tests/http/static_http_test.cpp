// Static files over HTTP: conditional requests, ranges, content types,
// folders, very large files, and entries that must never be opened.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/GalleryServer.h"

namespace velto {
namespace {

using test::GalleryServer;
using test::HttpResponse;

// Runs a real gallery server over a handful of small files and checks its answers down to the
// bytes on the wire. Each test gets a fresh fixture, whose SetUp writes the files, stamps two with
// a fixed time and starts the server. Requests are put together as text by Raw, which reads until
// the server closes, and the answer goes through Parsed, or first through SplitHead where the
// bytes after the head matter. The expected bodies are slices of one generated text, so a range
// that is off by one shows up as different letters.
constexpr std::time_t kFileTime = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

// Sets access and write time alike, with zero nanoseconds because HTTP dates count whole seconds.
// A failed ASSERT here leaves only this helper; the calling test goes on.
void SetWriteTime(const std::string& path, std::time_t time) {
  timespec times[2] = {{time, 0}, {time, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Steps through the alphabet by 7 (a, h, o, v, c, ...). Since 7 and 26 share no factor, all 26
// letters come up before the text repeats, so only a shift by a multiple of 26 would go unnoticed.
std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
  return text;
}

// The head and what follows it, split at the first empty line.
std::pair<std::string, std::string> SplitHead(const std::string& raw) {
  // The empty line stays with the head, so the first part can be parsed as an answer by itself and
  // the second holds only what was sent after it.
  std::size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return {raw, ""};
  return {raw.substr(0, end + 4), raw.substr(end + 4)};
}

class StaticHttpTest : public ::testing::Test {
 protected:
  // Files under templates answer at the root (/page.txt), those of the album under its alias
  // (/trip/a.jpg).
  void SetUp() override {
    const test::TempDir& home = gallery.Home();
    content = Pattern(1000);
    SetWriteTime(home.WriteFile("templates/page.txt", content), kFileTime);
    SetWriteTime(home.WriteFile("templates/tune.zpn", content), kFileTime);
    home.WriteFile("templates/report.doc", "doc");
    home.WriteFile("templates/data.qqq", "qqq");
    home.WriteFile("templates/custom.cst", "cst");
    home.WriteFile("templates/.hidden", "secret");
    home.WriteFile("templates/images/logo.gif", "GIF89a");
    home.WriteFile("albums/trip/a.jpg", "photo a");
    // The test's own registry of file types, so that the machine's does not count.
    home.WriteFile("mime.types", "# test registry\ntext/x-velto-custom\tcst\n");
    gallery.SetAlbums({{"trip", home.Path("albums/trip")}});
    ASSERT_TRUE(gallery.Start());
  }

  // Each header passed in must end with its own CRLF; the empty line that ends the request is
  // added here. A test that needs another Connection header has to build its request itself.
  std::string Raw(const std::string& method, const std::string& target, const std::string& headers = "") {
    return gallery.ExchangeUntilClose(method + " " + target + " HTTP/1.1\r\nConnection: close\r\n" + headers +
                                      "\r\n");
  }

  HttpResponse Parsed(const std::string& raw) {
    auto r = test::ParseResponse(raw);
    EXPECT_TRUE(r.has_value()) << raw;
    // An answer that cannot be parsed fails the test but yields an empty response, so the checks
    // that follow run without reading an empty optional.
    return r.value_or(HttpResponse{});
  }

  GalleryServer gallery;
  std::string content;
};

// The file's time is 08:49:37, so a date equal to it or later gives 304 and one second earlier
// gives the whole file. A date that cannot be read, such as minute 61, counts as no condition. The
// .zpn file is sent in full even when its time matches.
TEST_F(StaticHttpTest, IfModifiedSinceInEachDateForm) {
  struct Case {
    const char* target;
    const char* since;
    int status;
  } cases[] = {
      {"/page.txt", "Sun, 06 Nov 1994 08:49:37 GMT", 304},
      {"/page.txt", "Sun, 06 Nov 1994 08:49:36 GMT", 200},
      {"/page.txt", "Mon, 07 Nov 1994 00:00:00 GMT", 304},
      {"/page.txt", "Sunday, 06-Nov-94 08:49:37 GMT", 304},
      {"/page.txt", "Sunday, 06-Nov-94 08:49:36 GMT", 200},
      {"/page.txt", "Sun Nov  6 08:49:37 1994", 304},
      {"/page.txt", "Sun Nov  6 08:49:36 1994", 200},
      // A two-digit year up to 50 is in this century: 2007 is later than the file.
      {"/page.txt", "Sunday, 06-Nov-07 08:49:37 GMT", 304},
      {"/page.txt", "Sun, 06 Nov 1994 08:61:37 GMT", 200},
      {"/page.txt", "yesterday", 200},
      {"/tune.zpn", "Sun, 06 Nov 1994 08:49:37 GMT", 200},
  };
  for (const Case& c : cases) {
    std::string raw = Raw("GET", c.target, std::string("If-Modified-Since: ") + c.since + "\r\n");
    HttpResponse r = Parsed(raw);
    SCOPED_TRACE(std::string(c.target) + " since " + c.since + "\n" + raw);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 304) {
      EXPECT_EQ(r.Header("content-length"), "0");
      EXPECT_EQ(r.body, "");
    } else {
      EXPECT_EQ(r.body, content);
      EXPECT_EQ(r.Header("last-modified"), "Sun, 06 Nov 1994 08:49:37 GMT");
    }
  }
}

// One range of bytes in any of its three forms; ranges that overlap or
// touch are one; several apart, or a form that cannot be read, get the
// whole file. If-Range holds a range to the version it names. HEAD gets
// GET's head.
TEST_F(StaticHttpTest, RangesOfBytes) {
  // The fields from and length name the slice of content expected back. Ends are clipped to the
  // file: 900-5000 becomes 900-999, and -100 starts at 1000 - 100 = 900. A range that comes to the
  // whole file, such as 0-999 or -5000, is answered with 200 and not 206.
  struct Case {
    const char* method;
    const char* headers;
    int status;
    const char* contentRange;
    std::size_t from;
    std::size_t length;
  } cases[] = {
      {"GET", "Range: bytes=100-", 206, "bytes 100-999/1000", 100, 900},
      {"GET", "Range: bytes=999-", 206, "bytes 999-999/1000", 999, 1},
      {"GET", "Range: bytes=100-199", 206, "bytes 100-199/1000", 100, 100},
      {"GET", "Range: bytes=0-1", 206, "bytes 0-1/1000", 0, 2},  // a player's first look at a video
      {"GET", "Range: bytes=900-5000", 206, "bytes 900-999/1000", 900, 100},
      {"GET", "Range: bytes=-100", 206, "bytes 900-999/1000", 900, 100},
      {"GET", "Range: bytes=-5000", 200, "", 0, 1000},
      {"GET", "Range: bytes=100-,300-", 206, "bytes 100-999/1000", 100, 900},
      {"GET", "Range: bytes=100-199, 200-299", 206, "bytes 100-299/1000", 100, 200},
      {"GET", "Range: bytes=0-99,500-599", 200, "", 0, 1000},
      {"GET", "Range: bytes=0-", 200, "", 0, 1000},
      {"GET", "Range: bytes=0-999", 200, "", 0, 1000},
      {"GET", "Range: bytes=199-100", 200, "", 0, 1000},
      {"GET", "Range: bytes=a-", 200, "", 0, 1000},
      {"GET", "Range: items=100-", 200, "", 0, 1000},
      {"GET", "Range: bytes=100-199\r\nIf-Range: Sun, 06 Nov 1994 08:49:37 GMT", 206, "bytes 100-199/1000", 100,
       100},
      {"GET", "Range: bytes=100-199\r\nIf-Range: Sun, 06 Nov 1994 08:49:36 GMT", 200, "", 0, 1000},
      {"GET", "Range: bytes=100-199\r\nIf-Range: \"an-old-tag\"", 200, "", 0, 1000},
      {"HEAD", "Range: bytes=100-199", 206, "bytes 100-199/1000", 100, 100},
  };
  for (const Case& c : cases) {
    // An entry may hold two headers joined by CRLF, as the If-Range ones do; only the last line
    // end is added here.
    std::string raw = Raw(c.method, "/page.txt", std::string(c.headers) + "\r\n");
    HttpResponse r = Parsed(raw);
    SCOPED_TRACE(std::string(c.method) + " " + c.headers + "\n" + raw.substr(0, 400));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.Header("accept-ranges"), "bytes");
    EXPECT_EQ(r.Header("content-range"), c.contentRange);
    // Checked for HEAD too: it announces the 100 bytes of the range although its body is empty.
    EXPECT_EQ(r.Header("content-length"), std::to_string(c.length));
    EXPECT_EQ(r.body, std::string(c.method) == "HEAD" ? "" : content.substr(c.from, c.length));
  }
}

// The last byte has index 999, so a start of 1000 is already past the end, and -0 asks for the
// last zero bytes. The answer still tells the file's size, after the asterisk.
TEST_F(StaticHttpTest, RangePastTheEndSendsNothingOfTheFile) {
  for (const char* range : {"bytes=1000-", "bytes=5000-", "bytes=1000-2000", "bytes=-0"}) {
    std::string raw = Raw("GET", "/page.txt", std::string("Range: ") + range + "\r\n");
    HttpResponse r = Parsed(raw);
    EXPECT_EQ(r.status, 416) << raw;
    EXPECT_EQ(r.Header("content-range"), "bytes */1000") << raw;
    EXPECT_EQ(r.Header("content-length"), "0") << raw;
    EXPECT_EQ(r.body, "") << raw;
  }
}

TEST_F(StaticHttpTest, HeadIsTheHeadOfGet) {
  for (const char* target : {"/page.txt", "/report.doc", "/images", "/trip/a.jpg"}) {
    auto [getHead, getBody] = SplitHead(Raw("GET", target));
    auto [headHead, headBody] = SplitHead(Raw("HEAD", target));
    HttpResponse get = Parsed(getHead);
    HttpResponse head = Parsed(headHead);
    // The two requests may fall in different seconds, so the date is left out of the comparison.
    get.headers.erase("date");
    head.headers.erase("date");
    EXPECT_EQ(head.statusLine, get.statusLine) << target;
    EXPECT_EQ(head.headers, get.headers) << target;
    EXPECT_EQ(headBody, "") << target;
    // Shows that GET did send something, so the empty HEAD body means more than an empty target.
    EXPECT_NE(getBody, "") << target;
  }
}

// The registry written in SetUp lists only cst, so the types of .doc and .txt do not depend on it.
// An unknown extension falls back to application/octet-stream.
TEST_F(StaticHttpTest, ContentTypes) {
  struct Case {
    const char* target;
    const char* type;
    const char* disposition;
  } cases[] = {
      {"/report.doc", "application/msword", "attachment"},
      {"/data.qqq", "application/octet-stream", ""},
      {"/custom.cst", "text/x-velto-custom", ""},
      {"/page.txt", "text/plain", ""},
  };
  for (const Case& c : cases) {
    HttpResponse r = Parsed(Raw("GET", c.target));
    EXPECT_EQ(r.status, 200) << c.target;
    EXPECT_EQ(r.Header("content-type"), c.type) << c.target;
    EXPECT_EQ(r.Header("content-disposition"), c.disposition) << c.target;
  }
}

TEST_F(StaticHttpTest, FolderIsAnEmptyAnswer) {
  std::string raw = Raw("GET", "/images");
  auto [head, rest] = SplitHead(raw);
  HttpResponse r = Parsed(head);
  EXPECT_EQ(r.status, 200) << raw;
  EXPECT_EQ(r.Header("content-length"), "") << raw;
  EXPECT_EQ(r.headers.size(), 3u) << raw;
  // The body is a lone CRLF after the head, with no Content-Length to announce it.
  EXPECT_EQ(rest, "\r\n") << raw;

  // It has no length, so even a client that asked to keep the connection
  // learns its end from the close.
  std::string kept = gallery.ExchangeUntilClose("GET /images HTTP/1.1\r\nConnection: keep-alive\r\n\r\n");
  EXPECT_EQ(Parsed(kept).Header("connection"), "close") << kept;
  // Three line ends in a row: that of the last header, the empty line, and the CRLF that is the
  // body.
  EXPECT_TRUE(kept.ends_with("\r\n\r\n\r\n")) << kept;
}

TEST_F(StaticHttpTest, HiddenFilesAreForbidden) {
  EXPECT_EQ(Parsed(Raw("GET", "/.hidden")).status, 403);
}

TEST_F(StaticHttpTest, FileLargerThanTheFirstChunkArrivesWhole) {
  std::string big = Pattern(200000);
  gallery.Home().WriteFile("templates/big.bin", big);
  HttpResponse r = Parsed(Raw("GET", "/big.bin"));
  EXPECT_EQ(r.Header("content-length"), "200000");
  // Compared with == inside EXPECT_TRUE so that a failure prints the size and not two texts of
  // 200000 characters.
  EXPECT_TRUE(r.body == big) << "body of " << r.body.size() << " bytes differs";
}

TEST_F(StaticHttpTest, FileOfThreeGibibytes) {
  // 3221225472 bytes, more than a signed 32-bit number can hold (2147483647), so a length or
  // offset cut to that width would show in the headers.
  constexpr long long kSize = 3LL << 30;
  const std::string tail = "the last bytes of a very large file";
  std::string path = gallery.Home().Path("templates/huge.bin");
  int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kSize), 0);  // sparse: no disk space used
  // The write ends exactly at kSize, so it fills the last 35 bytes without making the file longer.
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), kSize - tail.size()), static_cast<ssize_t>(tail.size()));
  close(fd);

  // HEAD checks the full length without sending three gibibytes.
  HttpResponse head = Parsed(Raw("HEAD", "/huge.bin"));
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("content-length"), std::to_string(kSize));

  // 3221225472 - 35 = 3221225437. The open range from there must end at kSize - 1, the index of
  // the last byte.
  long long from = kSize - static_cast<long long>(tail.size());
  HttpResponse r = Parsed(Raw("GET", "/huge.bin", "Range: bytes=" + std::to_string(from) + "-\r\n"));
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(r.Header("content-range"),
            "bytes " + std::to_string(from) + "-" + std::to_string(kSize - 1) + "/" + std::to_string(kSize));
  EXPECT_EQ(r.Header("content-length"), std::to_string(tail.size()));
  EXPECT_EQ(r.body, tail);
}

TEST_F(StaticHttpTest, FifoInAnAlbumIsNeverOpened) {
  std::string fifo = gallery.Home().Path("albums/trip/pipe.mp3");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Opening it would block the connection thread until a writer came; it
  // is refused like a hidden file.
  for (const char* method : {"GET", "HEAD"}) {
    HttpResponse r = Parsed(Raw(method, "/trip/pipe.mp3"));
    EXPECT_EQ(r.status, 403) << method << "\n" << r.raw;
  }
  // An ordinary file of the same album is still served afterwards, so the refusals concern the
  // pipe and not the folder.
  EXPECT_EQ(Parsed(Raw("GET", "/trip/a.jpg")).body, "photo a");
}

}  // namespace
}  // namespace velto

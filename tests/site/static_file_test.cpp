/*
 * Checks how a located file becomes an HTTP answer, without a socket. FileAnswer chooses the
 * status and header lines, WriteAnswer puts the head into the response's send buffer, with the
 * body too when it is an error page, and ReadNextChunk then brings the file's bytes piece by
 * piece. The fixture's Send covers the first two steps and Rest the third. A test's answers share
 * one response and one open-file cache, so a body has to be read with Rest before the next answer
 * is made. The content type tests call AddContentTypeLines directly and need no files at the paths
 * they ask about.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "http/AnswerWriter.h"
#include "http/ErrorPage.h"
#include "platform/FileInfo.h"
#include "site/MimeTable.h"
#include "site/StaticFile.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

constexpr std::time_t kNov1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

struct Answer {
  // True for 200 and 206; a 304, a 416 or an error page leaves it false.
  bool continues = false;
  std::string head;  // up to and including the blank line
  std::string rest;  // what follows it in the send buffer
};

std::string HeaderValue(const std::string& head, const std::string& name) {
  std::string key = "\r\n" + name + ": ";
  std::size_t at = head.find(key);
  if (at == std::string::npos) return "<none>";
  std::size_t start = at + key.size();
  return head.substr(start, head.find("\r\n", start) - start);
}

// Counts line breaks, so the head must include its blank line: a status line, three headers and
// the blank line have five breaks, and 5 - 2 = 3.
int HeaderLines(const std::string& head) {
  int lines = 0;
  for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) ++lines;
  return lines - 2;  // neither the status line nor the blank line
}

class StaticFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildMimeTable(); }

  // The time is set after the content, since writing would move it. The check is an EXPECT because
  // an ASSERT cannot be used in a function that returns a value.
  std::string WriteFile(const std::string& name, const std::string& content, std::time_t written = kNov1994) {
    std::string path = dir.WriteFile(name, content);
    struct timespec times[2] = {{written, 0}, {written, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  }

  // What Dispatch does for a GET: the head, then the start of the body.
  Answer Get(const std::string& path, std::initializer_list<std::pair<std::string, std::string>> headers = {}) {
    // Header names go into the request as given, so the tests write them in lower case.
    CRequest request;
    for (const auto& [name, value] : headers) request.m_headers[name] = value;
    return Send(
        request,
        CLocatedFile{.path = path, .kind = GetFileInfo(path).kind, .hidden = GetFileInfo(path).hidden, .identity = {}});
  }

  // Takes the located file from the caller, so a test can claim a kind that the disk does not bear
  // out, such as a regular file that is really a FIFO or is gone.
  Answer Send(const CRequest& request, const CLocatedFile& located) {
    Answer answer;
    int errorStatus = 0;
    std::optional<CAnswer> made = FileAnswer(request, located, CHomeFiles{}, openFiles, registry, errorStatus);
    // Taken before WriteAnswer, to which the answer is moved. When FileAnswer gives no answer,
    // errorStatus says which error page stands in for it.
    answer.continues = made && (made->Status() == 200 || made->Status() == 206);
    // As the dispatcher answers a refusal.
    WriteAnswer(made ? std::move(*made) : MakeErrorAnswer(errorStatus, &PlainErrorPage), {}, response);
    // Copies the pending bytes alone: the buffer's own size is not the length of the answer.
    std::string bytes(response.m_send.data(), response.m_nPending);
    std::size_t blank = bytes.find("\r\n\r\n");
    // The 4 keeps the blank line in the head. Without a blank line the whole output counts as head
    // and rest stays empty.
    answer.head = bytes.substr(0, blank == std::string::npos ? bytes.size() : blank + 4);
    answer.rest = blank == std::string::npos ? "" : bytes.substr(blank + 4);
    return answer;
  }

  // Collects what is still in the file. Bytes that were pending with the head are already in
  // Answer::rest, so a whole body is answer.rest + Rest(), and a second call after the end gives
  // an empty string.
  std::string Rest() {
    std::string rest;
    while (response.ReadNextChunk()) rest.append(response.m_send.data(), response.m_nPending);
    return rest;
  }

  // Declared before the registry, whose initializer calls dir.Path(): members are constructed in
  // the order of their declaration.
  test::TempDir dir;
  COpenFileCache openFiles;
  // Without a registry file the built-in table alone decides.
  CMimeRegistry registry{dir.Path("no-registry")};
  CResponse response;
};

// A period of 23 shares no factor with the offsets used here or with powers of two, so a body that
// starts at a wrong round offset does not match. From offset 100, for instance, the first letter
// is 'i', as 100 % 23 is 8.
std::string Pattern(std::size_t size) {
  std::string content(size, '\0');
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 23);
  return content;
}

TEST_F(StaticFileTest, AFolderGetsTheStandardHeadAndOneMoreLineBreak) {
  Answer answer = Get(dir.MakeDir("images"));
  EXPECT_TRUE(answer.continues);
  // With position 0, rfind can match at the very start alone, which makes this a test for a
  // prefix.
  EXPECT_EQ(answer.head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  // The three are Server, Connection and Date, checked below. No length is announced, so closing
  // the connection is what ends this answer.
  EXPECT_EQ(HeaderLines(answer.head), 3);
  EXPECT_EQ(HeaderValue(answer.head, "Server"), "fenwyr webserver 1.5");
  EXPECT_EQ(HeaderValue(answer.head, "Connection"), "close");
  EXPECT_NE(HeaderValue(answer.head, "Date"), "<none>");
  EXPECT_EQ(answer.rest, "\r\n");
  EXPECT_EQ(response.m_nStatus, 200);
}

TEST_F(StaticFileTest, AFileIsAnnouncedAndItsBodyIsLeftToTheSendLoop) {
  std::string content = Pattern(25000);
  Answer answer = Get(WriteFile("photo.jpg", content));
  EXPECT_TRUE(answer.continues);
  EXPECT_EQ(answer.head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(HeaderValue(answer.head, "Content-type"), "image/jpeg");
  EXPECT_EQ(HeaderValue(answer.head, "Content-length"), "25000");
  EXPECT_EQ(HeaderValue(answer.head, "Last-Modified"), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(HeaderValue(answer.head, "Content-disposition"), "<none>");
  // The buffer holds the head alone at this point; the file stays open for the chunks that follow.
  EXPECT_EQ(answer.rest, "");
  EXPECT_TRUE(response.m_hFile.IsOpen());
  EXPECT_EQ(Rest(), content);
  // Reading to the end closes the file, with no separate call.
  EXPECT_FALSE(response.m_hFile.IsOpen());
}

TEST_F(StaticFileTest, AnEmptyFileHasNoBody) {
  Answer answer = Get(WriteFile("empty.txt", ""));
  EXPECT_TRUE(answer.continues);
  EXPECT_EQ(HeaderValue(answer.head, "Content-length"), "0");
  EXPECT_EQ(answer.rest, "");
  // With no bytes to send there will be no reading that could close the file, so it must not be
  // left open.
  EXPECT_FALSE(response.m_hFile.IsOpen());
}

// The announced length is what goes out, even when the file grows while it
// is being sent: more bytes would be read as the start of the next response.
TEST_F(StaticFileTest, StreamingStopsAtTheAnnouncedLength) {
  std::string content = Pattern(30000);
  std::string path = WriteFile("growing.bin", content);
  int errorStatus = 0;
  // Calls FileAnswer directly because the file has to grow between the announcement and the
  // sending, which Send does in one go. The file ends up with 30004 bytes, of which the announced
  // 30000 may go out.
  std::optional<CAnswer> made =
      FileAnswer(CRequest{}, CLocatedFile{.path = path, .kind = EntryKind::kFile, .identity = {}}, CHomeFiles{},
                 openFiles, registry, errorStatus);
  ASSERT_TRUE(made);
  int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "MORE", 4), 4);
  close(fd);
  // The head alone is pending; the body is the file's, at its announced length.
  WriteAnswer(std::move(*made), {}, response);
  EXPECT_EQ(Rest(), content);
}

TEST_F(StaticFileTest, HiddenAndSpecialEntriesAreForbidden) {
  ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0600), 0);  // no writer: opening it would hang
  // A hidden file, a hidden folder and a FIFO: the first two are refused for their leading dot,
  // the third for its kind.
  for (const std::string& path : {WriteFile(".secret", "x"), dir.MakeDir(".git"), dir.Path("pipe")}) {
    Answer answer = Get(path);
    EXPECT_FALSE(answer.continues) << path;
    EXPECT_EQ(answer.head.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << path;
    EXPECT_NE(answer.rest.find("HTTP Error 403 - Forbidden"), std::string::npos) << path;
    EXPECT_FALSE(response.m_hFile.IsOpen()) << path;
  }
}

TEST_F(StaticFileTest, AFileThatCannotBeOpenedIsAnsweredAsItsErrorSays) {
  // Gone since it was located (ENOENT), or replaced by a FIFO in the
  // meantime (refused after a non-blocking open): the open fails at once
  // instead of blocking, and the status follows the errno table.
  ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* statusLine;
    int status;
  } cases[] = {
      {dir.Path("vanished.jpg"), "HTTP/1.1 404 Not Found\r\n", 404},
      {dir.Path("pipe"), "HTTP/1.1 403 Forbidden\r\n", 403},
  };
  for (const Case& c : cases) {
    // The kind is given as a regular file, so the refusal has to come from the open and not from a
    // look at the kind.
    Answer answer = Send(CRequest{}, CLocatedFile{.path = c.path, .kind = EntryKind::kFile, .identity = {}});
    EXPECT_FALSE(answer.continues) << c.path;
    EXPECT_EQ(answer.head.rfind(c.statusLine, 0), 0u) << c.path << ": " << answer.head;
    EXPECT_EQ(response.m_nStatus, c.status);
    EXPECT_FALSE(response.m_hFile.IsOpen());
  }
}

TEST_F(StaticFileTest, IfModifiedSinceAnswersNotModifiedForAnUnchangedFile) {
  std::string path = WriteFile("photo.jpg", Pattern(100));
  // The first three are the same second in the three date forms of HTTP: the current one, the
  // older one with a two-digit year, and that of asctime. The fourth is a second after the write
  // time, which also means the file is unchanged since then.
  for (const char* since : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                            "Sun Nov  6 08:49:37 1994", "Sun, 06 Nov 1994 08:49:38 GMT"}) {
    Answer answer = Get(path, {{"if-modified-since", since}});
    EXPECT_FALSE(answer.continues) << since;
    EXPECT_EQ(answer.head.rfind("HTTP/1.1 304 Not Modified\r\n", 0), 0u) << since;
    EXPECT_EQ(HeaderValue(answer.head, "Content-length"), "0") << since;
    EXPECT_EQ(answer.rest, "") << since;
    EXPECT_FALSE(response.m_hFile.IsOpen()) << since;
    EXPECT_EQ(response.m_nStatus, 304);
  }
}

TEST_F(StaticFileTest, IfModifiedSinceSendsTheFileOtherwise) {
  std::string photo = WriteFile("photo.jpg", Pattern(100));
  // The upper-case extension has to count as well. With the same date, photo.jpg would get a 304.
  std::string zpn = WriteFile("page.ZPN", Pattern(100));
  struct Case {
    std::string path;
    const char* since;
  } cases[] = {
      {photo, "Sun, 06 Nov 1994 08:49:36 GMT"},  // one second earlier
      {photo, "not a date"},
      {photo, ""},
      {zpn, "Sun, 06 Nov 1994 08:49:37 GMT"},  // this extension is always sent
  };
  // A date that cannot be read, or an empty one, makes the request unconditional instead of an
  // error.
  for (const Case& c : cases) {
    Answer answer = Get(c.path, {{"if-modified-since", c.since}});
    EXPECT_TRUE(answer.continues) << c.since;
    EXPECT_EQ(answer.head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << c.since;
    EXPECT_EQ(answer.rest + Rest(), Pattern(100)) << c.since;
  }
}

TEST_F(StaticFileTest, AnOpenEndedRangeGivesPartialContent) {
  std::string content = Pattern(1000);
  std::string path = WriteFile("music.mp3", content);
  // The unit matches in any letter case. In the last value the second range lies inside the first,
  // so one part from 100 on covers both and a single 206 is enough.
  for (const char* range : {"bytes=100-", "BYTES=100-", "bytes=100-,500-"}) {
    Answer answer = Get(path, {{"range", range}});
    EXPECT_TRUE(answer.continues) << range;
    EXPECT_EQ(answer.head.rfind("HTTP/1.1 206 Partial Content\r\n", 0), 0u) << range;
    // Positions count from 0 and include both ends: the last byte is 999, and 999 - 100 + 1 gives
    // the length 900.
    EXPECT_EQ(HeaderValue(answer.head, "Content-Range"), "bytes 100-999/1000") << range;
    EXPECT_EQ(HeaderValue(answer.head, "Content-length"), "900") << range;
    EXPECT_EQ(HeaderValue(answer.head, "Content-type"), "audio/mpeg") << range;
    EXPECT_EQ(answer.rest + Rest(), content.substr(100)) << range;
    EXPECT_EQ(response.m_nStatus, 206) << range;
  }
}

TEST_F(StaticFileTest, OneRangeOfBytesInEachFormIsPartial) {
  std::string content = Pattern(1000);
  std::string path = WriteFile("music.mp3", content);
  // "100-199" includes both ends and so has 100 bytes. "-100" asks for the last 100 bytes, which
  // start at 1000 - 100 = 900. The offset and length are given apart from the header text, so the
  // body is checked on its own.
  struct Case {
    const char* range;
    const char* contentRange;
    std::size_t from;
    std::size_t length;
  } cases[] = {
      {"bytes=100-199", "bytes 100-199/1000", 100, 100},
      {"bytes=-100", "bytes 900-999/1000", 900, 100},
      {"bytes=,100-", "bytes 100-999/1000", 100, 900},  // an empty element of the list is skipped
  };
  for (const Case& c : cases) {
    Answer answer = Get(path, {{"range", c.range}});
    EXPECT_TRUE(answer.continues) << c.range;
    EXPECT_EQ(answer.head.rfind("HTTP/1.1 206 Partial Content\r\n", 0), 0u) << c.range;
    EXPECT_EQ(HeaderValue(answer.head, "Content-Range"), c.contentRange) << c.range;
    EXPECT_EQ(HeaderValue(answer.head, "Content-length"), std::to_string(c.length)) << c.range;
    EXPECT_EQ(answer.rest + Rest(), content.substr(c.from, c.length)) << c.range;
  }
}

TEST_F(StaticFileTest, OtherRangeFormsGetTheWholeFile) {
  std::string content = Pattern(1000);
  std::string path = WriteFile("music.mp3", content);
  // The first two cover the whole file, so there is nothing partial about them. "-" names no
  // position, "0-9,20-29" leaves a gap that one part cannot express, "items" is another unit, and
  // the last is empty. None of them is an error: the header is ignored.
  for (const char* range : {"bytes=0-", "bytes=0-999", "bytes=-", "bytes=0-9,20-29", "items=100-", ""}) {
    Answer answer = Get(path, {{"range", range}});
    EXPECT_TRUE(answer.continues) << range;
    EXPECT_EQ(answer.head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << range;
    EXPECT_EQ(HeaderValue(answer.head, "Content-Range"), "<none>") << range;
    EXPECT_EQ(HeaderValue(answer.head, "Content-length"), "1000") << range;
    EXPECT_EQ(answer.rest + Rest(), content) << range;
  }
}

TEST_F(StaticFileTest, ARangeFromTheEndOnIsNotSatisfiable) {
  std::string path = WriteFile("music.mp3", Pattern(1000));
  // Offset 1000 is the first one past the last byte, 999. The long number does not fit in 64 bits
  // and has to count as past the end, not wrap round to a position inside the file.
  for (const char* range : {"bytes=1000-", "bytes=5000-", "bytes=99999999999999999999999-"}) {
    Answer answer = Get(path, {{"range", range}});
    EXPECT_FALSE(answer.continues) << range;
    EXPECT_EQ(answer.head.rfind("HTTP/1.1 416 Range Not Satisfiable\r\n", 0), 0u) << range;
    // The form with "*" names no range but tells the client the real size, so it can ask again.
    EXPECT_EQ(HeaderValue(answer.head, "Content-Range"), "bytes */1000") << range;
    EXPECT_EQ(HeaderValue(answer.head, "Content-length"), "0") << range;
    EXPECT_EQ(answer.rest, "") << range;
    EXPECT_FALSE(response.m_hFile.IsOpen()) << range;
  }
}

// Sizes and offsets past 2 and 4 GiB are announced and read correctly; the
// file is sparse and only its tail is read.
TEST_F(StaticFileTest, FilesLargerThanTwoGigabytes) {
  // The LL makes the product 64 bits wide; with a 32-bit int it would overflow.
  constexpr std::int64_t kSize = 3LL * 1024 * 1024 * 1024;
  const std::string tail = "the last bytes of a very large video";
  std::string path = WriteFile("movie.avi", "");
  int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Writing past the end extends the empty file. The 36 bytes start at 3221225436 and end exactly
  // at the size of 3221225472; the hole before them takes up no data blocks where the file system
  // supports that.
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), kSize - static_cast<std::int64_t>(tail.size())),
            static_cast<ssize_t>(tail.size()));
  close(fd);

  Answer whole = Get(path);
  EXPECT_EQ(HeaderValue(whole.head, "Content-length"), "3221225472");
  // Still the full size, since no chunk has been read. Rest is not called for this answer, as it
  // would read 3 GiB into memory.
  EXPECT_EQ(response.m_nFileRemaining, kSize);

  std::int64_t start = kSize - static_cast<std::int64_t>(tail.size());
  Answer part = Get(path, {{"range", "bytes=" + std::to_string(start) + "-"}});
  EXPECT_EQ(part.head.rfind("HTTP/1.1 206 Partial Content\r\n", 0), 0u);
  EXPECT_EQ(HeaderValue(part.head, "Content-Range"), "bytes 3221225436-3221225471/3221225472");
  EXPECT_EQ(HeaderValue(part.head, "Content-length"), std::to_string(tail.size()));
  EXPECT_EQ(part.rest + Rest(), tail);
  // The end stays the end: a further read brings no bytes.
  EXPECT_EQ(Rest(), "");
}

// Inherits the filled table and the registry without a file, so HeadFor with one argument shows
// what the built-in table alone decides.
class ContentTypeTest : public StaticFileTest {
 protected:
  std::string HeadFor(const std::string& path) { return HeadFor(path, registry); }
  static std::string HeadFor(const std::string& path, const CMimeRegistry& types) {
    CAnswer answer = CAnswer::File(200);
    AddContentTypeLines(path, types, answer);
    // HeaderValue looks for a line break before the name, and the first of these lines has none of
    // its own.
    return "\r\n" + answer.Lines();
  }
};

TEST_F(ContentTypeTest, TheTableNamesTheTypeByTheLastExtension) {
  // The extension is what follows the last dot in the last step of the path: "a.tar.gz" counts as
  // "gz", and the dot in "/album.d/README" belongs to the folder. The Word and Excel types are
  // sent as attachments, the others without a disposition.
  struct Case {
    const char* path;
    const char* type;
    const char* disposition;
  } cases[] = {
      {"/album/PHOTO.JPG", "image/jpeg", "<none>"},
      {"/album/a.tar.gz", "application/x-gzip", "<none>"},
      {"/album/letter.doc", "application/msword", "attachment"},
      {"/album/sums.XLS", "application/vnd.ms-excel", "attachment"},
      {"/album/picture.png", "application/octet-stream", "<none>"},  // not in the table
      {"/album/file.unknown", "application/octet-stream", "<none>"},
      {"/album/README", "application/octet-stream", "<none>"},
      {"/album.d/README", "application/octet-stream", "<none>"},
      {"/album/..jpg", "image/jpeg", "<none>"},
  };
  for (const Case& c : cases) {
    std::string head = HeadFor(c.path);
    EXPECT_EQ(HeaderValue(head, "Content-type"), c.type) << c.path;
    EXPECT_EQ(HeaderValue(head, "Content-disposition"), c.disposition) << c.path;
  }
}

TEST_F(ContentTypeTest, TheRegistryIsAskedFirst) {
  // The attachment rule follows the type and not the extension: "rtf" becomes an attachment once
  // this registry calls it application/MSWord. The type is compared without regard to letter case,
  // yet sent as the registry spells it.
  const CMimeRegistry own(dir.WriteFile("mime.types", "image/png png\ntext/x-mine jpg\napplication/MSWord rtf\n"));
  struct Case {
    const char* path;
    const char* type;
    const char* disposition;
    // The type for the same path from the fixture's own registry, which has no file.
    const char* withoutRegistry;
  } cases[] = {
      {"/a/picture.PNG", "image/png", "<none>", "application/octet-stream"},
      {"/a/photo.jpg", "text/x-mine", "<none>", "image/jpeg"},
      {"/a/text.rtf", "application/MSWord", "attachment", "application/rtf"},
      // the table still answers the rest
      {"/a/letter.doc", "application/msword", "attachment", "application/msword"},
  };
  for (const Case& c : cases) {
    std::string head = HeadFor(c.path, own);
    EXPECT_EQ(HeaderValue(head, "Content-type"), c.type) << c.path;
    EXPECT_EQ(HeaderValue(head, "Content-disposition"), c.disposition) << c.path;
    // Each registry is its own: one read from another file changes nothing here.
    EXPECT_EQ(HeaderValue(HeadFor(c.path), "Content-type"), c.withoutRegistry) << c.path;
  }
}

}  // namespace
}  // namespace velto

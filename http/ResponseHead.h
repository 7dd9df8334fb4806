#pragma once
// The one writer of response heads and the one table of status texts. Every
// answer, a file's, an error page's or a gallery page's, starts its head
// here, so no status line is spelled by hand and none can come out empty.
//
//   std::string head = CResponseHead(200).AddConnection(keepAlive)
//                          .Add("Content-Length", 12).Finish();

#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// The code itself when the table knows it, else 500: an answer the table
// cannot name is a fault of the server, not of the request.
int KnownStatus(int code);
// "404 Not Found"; the text of KnownStatus(code).
std::string_view StatusText(int code);
// The same as the gallery's pages spell it: they have always answered
// "200 Ok", and a page's status line stays as browsers and scripts know it.
std::string_view PageStatusText(int code);
// The one line an error page shows ("HTTP Error 404 - Not Found"); a code
// without a title of its own has 404's.
std::string_view ErrorTitle(int code);

class CResponseHead {
 public:
  // The status line and the Server header.
  explicit CResponseHead(int status);
  // The head of a gallery page, with the page's status text.
  static CResponseHead ForPage(int status);

  CResponseHead& Add(std::string_view name, std::string_view value);
  CResponseHead& Add(std::string_view name, std::int64_t value);
  CResponseHead& AddConnection(bool keepAlive);
  // Header lines already formatted, each ended by CR LF.
  CResponseHead& AddLines(std::string_view lines);

  int Status() const { return m_nStatus; }
  // The head so far, without the empty line that ends it.
  const std::string& Text() const { return m_text; }
  // The whole head, ended by its empty line.
  std::string Finish() const { return m_text + "\r\n"; }

 private:
  CResponseHead(int status, std::string_view statusText);

  int m_nStatus;
  std::string m_text;
};

}  // namespace velto

#pragma once
// The one table of status texts. Every answer, a file's, an error page's or
// a gallery page's, takes its status line from here (http/AnswerWriter.h),
// so none is spelled by hand and none can come out empty.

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

}  // namespace velto

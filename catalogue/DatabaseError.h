#pragma once
// The error text of a failed catalogue operation: "Access database error:",
// an empty line, then one "%0x %s" line with the engine's error code and
// message.

#include <string>

struct sqlite3;

namespace velto {

// The text for the connection's latest error; the first line alone when
// there is no connection.
std::string DatabaseErrorText(sqlite3* db);
// The text for an error code without a connection to ask.
std::string DatabaseErrorText(int code);

}  // namespace velto

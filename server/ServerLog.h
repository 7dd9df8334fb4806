#pragma once
// The daily server log: "LOG level:\tstamp\tmessage\r\n" appended to
// Log/" Srv YYYYMMDD.txt". The caller never waits for the file.

#include <mutex>

namespace velto {

extern std::mutex g_csLog;

// The number written at the head of a line. A value above 4 (from a cast)
// is dropped, as the log has always done with such levels.
enum class LogLevel : int {
  kInformation = 0,  // start-up and the listening port
  kError = 3,        // every failure of the engine
};

// The description of an errno value, for log lines that name the call that
// failed; "Unknown error N" for a value without one. Never null.
const char* ErrnoText(int err);

class CServerLog {
 public:
  // printf-style; levels above 4 are dropped, the line is cut at 255 characters.
  static void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Waits until every line queued so far is in the file (for tests and shut-down).
  static void Flush();
};

}  // namespace velto

#pragma once
// The daily server log: "LOG level:\tstamp\tmessage\r\n" appended to
// Log/" Srv YYYYMMDD.txt". The caller never waits for the file.

#include <mutex>

namespace velto {

extern std::mutex g_csLog;

class CServerLog {
 public:
  virtual ~CServerLog() = default;
  // printf-style; levels above 4 are dropped, the line is cut at 255 characters.
  static void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Waits until every line queued so far is in the file (for tests and shut-down).
  static void Flush();
};

}  // namespace velto

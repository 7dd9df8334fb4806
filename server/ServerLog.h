#pragma once
// The daily server log: "LOG level:\tstamp\tmessage\r\n" appended to
// Log/" Srv YYYYMMDD.txt". The caller never waits for the file: each log
// has one writer thread draining its queue. A log belongs to the server or
// application that writes it, so two in one process keep their own files.

#include <functional>
#include <memory>
#include <string>

namespace velto {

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
  // folder: the home's "Log" folder. While it is empty (before the home is
  // known) lines are lost, as they are when the folder does not exist: it
  // is never made.
  explicit CServerLog(std::string folder = {});
  ~CServerLog();  // writes every line queued, then ends the writer thread
  CServerLog(const CServerLog&) = delete;
  CServerLog& operator=(const CServerLog&) = delete;

  // Lines logged from now on go to this folder.
  void SetFolder(std::string folder);

  // printf-style; levels above 4 are dropped, the line is cut at 255 characters.
  void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Waits until every line queued so far is in the file (for tests and shut-down).
  void Flush();
  // Logs each text it is given as one line at level, for those that take
  // a function (the site, the raw helper). Valid while the log lives.
  std::function<void(const std::string&)> LineWriter(LogLevel level);

 private:
  class CWriter;
  std::unique_ptr<CWriter> m_pWriter;
};

}  // namespace velto

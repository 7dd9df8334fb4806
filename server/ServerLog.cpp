#include "server/ServerLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "http/ServerLimits.h"

namespace velto {

namespace {

struct QueuedLine {
  int level;
  std::string message;
  std::string logDir;  // taken when the line is logged, not when it is written
};

std::string FormatTime(const char* format, const std::tm& local) {
  char text[128];
  std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

// "%x hh:mm:ss", cut at 24 characters.
std::string TimeStamp(const std::tm& local) {
  char stamp[256];
  std::snprintf(stamp, sizeof stamp, "%s %02d:%02d:%02d", FormatTime("%x", local).c_str(), local.tm_hour, local.tm_min,
                local.tm_sec);
  return std::string(stamp).substr(0, 24);
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Appends one line to the file of the current day; the heading goes first
// into an empty file. A missing log folder loses the line: it is never made.
void WriteLogLine(const QueuedLine& queued) {
  if (queued.logDir.empty()) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);

  std::string line = "LOG " + std::to_string(queued.level) + ":\t" + TimeStamp(local) + "\t" + queued.message + "\r\n";
  // A line cut here loses its CR LF: the next one follows it directly.
  if (line.size() > kMaxLogLine) line.resize(kMaxLogLine);

  std::string path = queued.logDir + "/" + FormatTime(" Srv %Y%m%d.txt", local);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) == 0 && info.st_size == 0) {
    WriteAll(fd, "Server Log for " + FormatTime("%A, %B %d, %Y", local) + "\r\n\r\n");
  }
  WriteAll(fd, line);
  close(fd);
}

}  // namespace

// One writer thread drains the queue, so a caller pays only for formatting
// and a push; it alone writes the log's files, so lines never interleave.
// It starts with the first line and is joined with the log. The queue is
// bounded in length and in lines taken a second: past either, lines are
// dropped and counted, and the count is logged once there is room.
class CServerLog::CWriter {
 public:
  explicit CWriter(std::string folder) : m_strFolder(std::move(folder)) {}
  ~CWriter() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bStopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  void SetFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strFolder = std::move(folder);
  }

  void Push(int level, std::string message) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_bStopping || m_strFolder.empty()) return;
      QueuedLine line{level, std::move(message), m_strFolder};
      if (!TakeRoom()) {
        ++m_nDropped;
        return;
      }
      QueueDroppedCount(line.logDir);
      m_queue.push_back(std::move(line));
      if (!m_thread.joinable()) m_thread = std::thread([this] { Drain(); });
    }
    m_wake.notify_all();
  }

  void Flush() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_nDropped > 0 && !m_strLastLogDir.empty() && m_queue.size() < kLogQueueLimit) {
      QueueDroppedCount(m_strLastLogDir);
      if (!m_thread.joinable()) m_thread = std::thread([this] { Drain(); });
      m_wake.notify_all();
    }
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_bWriting; });
  }

 private:
  void Drain() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
      if (m_queue.empty()) break;  // stopping with nothing left
      QueuedLine line = std::move(m_queue.front());
      m_queue.pop_front();
      m_bWriting = true;
      lock.unlock();
      try {
        WriteLogLine(line);
      } catch (...) {
        // Out of memory: the line is lost, as any line the file refuses.
      }
      lock.lock();
      m_bWriting = false;
      if (m_queue.empty()) m_idle.notify_all();
    }
    m_idle.notify_all();
  }

  // Called with m_mutex held. A token bucket: kLogLinesPerSecond a second,
  // bursts up to the same number, and never more than the queue holds.
  bool TakeRoom() {
    auto now = std::chrono::steady_clock::now();
    double elapsed = std::chrono::duration<double>(now - m_lastRefill).count();
    m_lastRefill = now;
    m_dTokens = std::min<double>(kLogLinesPerSecond, m_dTokens + elapsed * kLogLinesPerSecond);
    // One place is kept for the line that tells how many were dropped.
    if (m_dTokens < 1.0 || m_queue.size() + 2 > kLogQueueLimit) return false;
    m_dTokens -= 1.0;
    return true;
  }

  // Called with m_mutex held.
  void QueueDroppedCount(const std::string& logDir) {
    m_strLastLogDir = logDir;
    if (m_nDropped == 0) return;
    char message[kMaxLogLine + 1];
    std::snprintf(message, sizeof message, "%llu log lines were dropped, too many came at once.",
                  static_cast<unsigned long long>(m_nDropped));
    m_queue.push_back(QueuedLine{static_cast<int>(LogLevel::kError), message, logDir});
    m_nDropped = 0;
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<QueuedLine> m_queue;
  bool m_bWriting = false;
  bool m_bStopping = false;
  double m_dTokens = kLogLinesPerSecond;
  std::chrono::steady_clock::time_point m_lastRefill = std::chrono::steady_clock::now();
  unsigned long long m_nDropped = 0;
  std::string m_strLastLogDir;
  std::string m_strFolder;
  std::thread m_thread;
};

const char* ErrnoText(int err) {
  // strerrordesc_np shares no buffer between threads, unlike strerror.
  if (const char* text = strerrordesc_np(err)) return text;
  thread_local char unknown[32];
  std::snprintf(unknown, sizeof unknown, "Unknown error %d", err);
  return unknown;
}

CServerLog::CServerLog(std::string folder) : m_pWriter(std::make_unique<CWriter>(std::move(folder))) {}

CServerLog::~CServerLog() = default;

void CServerLog::SetFolder(std::string folder) { m_pWriter->SetFolder(std::move(folder)); }

void CServerLog::Log(LogLevel logLevel, const char* format, ...) {
  const int level = static_cast<int>(logLevel);
  if (level > 4) return;
  char message[kMaxLogLine + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // Logging never fails its caller: a line that cannot be queued is lost.
  try {
    m_pWriter->Push(level, message);
  } catch (...) {
  }
}

void CServerLog::Flush() { m_pWriter->Flush(); }

std::function<void(const std::string&)> CServerLog::LineWriter(LogLevel level) {
  return [this, level](const std::string& line) { Log(level, "%s", line.c_str()); };
}

}  // namespace velto

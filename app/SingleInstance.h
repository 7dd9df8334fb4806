#pragma once
// The single-instance rule: an exclusive flock on a lock file in the home,
// held for the life of the process. The kernel drops it when the process
// ends, however it ends, so a crash never leaves a stale lock behind.

#include <string>

namespace velto {

class CSingleInstance {
 public:
  CSingleInstance() = default;
  ~CSingleInstance();
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  enum class Result { Held, Taken, Failed };
  // Takes the lock on home + "/velto.lock": Held when this process now holds
  // it, Taken when another process does, Failed when the file cannot be made.
  Result Acquire(const std::string& home);
  void Release();

 private:
  int m_fd = -1;
};

// The text shown when another copy runs on the same home.
inline constexpr const char* kAlreadyRunningText = "The application is already running.";

}  // namespace velto

#pragma once
// SIGINT and SIGTERM as a request to shut down in order. The handler only
// writes a byte into a pipe; the main thread waits for it and does the work.
//
// Install() blocks both signals in the calling thread, so every thread
// started afterwards inherits the block and the signals can only arrive
// while the main thread sits in Wait().

namespace velto {

class CShutdownSignal {
 public:
  CShutdownSignal() = default;
  ~CShutdownSignal();
  CShutdownSignal(const CShutdownSignal&) = delete;
  CShutdownSignal& operator=(const CShutdownSignal&) = delete;

  // Call on the main thread before any other thread exists.
  bool Install();
  // Waits until SIGINT or SIGTERM arrives; returns the signal number, or
  // 0 when timeoutMs (-1: no limit) passed first.
  int Wait(int timeoutMs = -1);

 private:
  int m_pipe[2] = {-1, -1};
};

}  // namespace velto

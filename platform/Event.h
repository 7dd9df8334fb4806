#pragma once
// An event object over eventfd that can be waited on in one poll() together
// with sockets. A manual-reset event stays signalled until Reset(); an
// auto-reset event is cleared by the wait that observes it.

#include <chrono>
#include <initializer_list>

namespace velto {

class CEvent {
 public:
  enum class Reset { Manual, Auto };

  explicit CEvent(Reset mode);
  ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  bool IsValid() const { return m_fd >= 0; }
  // eventfd's errno when the event could not be made, else 0.
  int CreateError() const { return m_nCreateError; }
  int Fd() const { return m_fd; }
  void Set();
  void Clear();
  // Waits up to timeoutMs (-1: no limit) for this event alone.
  bool Wait(int timeoutMs);
  bool IsSet() const;

  // Called by a wait that saw the descriptor readable: an auto-reset event
  // consumes its signal, a manual-reset one keeps it. False when another
  // waiter took an auto-reset signal first.
  bool Consume();

 private:
  int m_fd = -1;
  int m_nCreateError = 0;
  Reset m_mode;
};

}  // namespace velto

#pragma once
// One of the server's loops: an epoll set and the thread that serves it;
// the set holds the loop's own listening socket too (one of a group on the
// same port, among which the kernel spreads new connections), so its thread
// accepts for itself, without contending for one socket with the others.
// Each connection lives in the set of one loop, so its requests are served
// on the same thread one after another. A request that may block leaves
// the set for a worker; the worker puts the connection on the loop's
// answered list and sets its event, which is in the set, so the loop's
// thread takes the answer on without waiting for it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/Event.h"
#include "platform/Thread.h"

namespace velto {

class CLoopEntry;

struct CEventLoop {
  int epoll = -1;
  std::mutex cs;                    // thread and listening
  std::shared_ptr<CThread> thread;  // null while the loop needs none
  std::atomic<int> connections{0};  // those whose home it is, at a worker too
  int listener = -1;  // opened before any set holds it, closed after none does
  // Under cs: the listening socket is in the set, or, paused after a
  // failed accept, is put back at resumeAt (steady clock nanoseconds).
  bool listening = false;
  std::int64_t resumeAt = 0;

  // Set by a worker once it has answered; in the set (auto reset).
  std::unique_ptr<CEvent> answeredEvent;
  std::mutex answeredLock;               // answered
  CLoopEntry* answered = nullptr;  // back from the workers, linked by their nextAnswered
};

}  // namespace velto

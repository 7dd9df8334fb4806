#pragma once
// One of the server's loops: an epoll set and the thread that serves it;
// the set holds the loop's own listening socket too (one of a group on the
// same port, among which the kernel spreads new connections), so its thread
// accepts for itself, without contending for one socket with the others.
// Each connection lives in the set of one loop, so its requests are served
// on the same thread one after another, with no lock and no hand-over
// between threads. When long work holds a loop's thread, the helper thread
// gives the loop to a new thread and takes the held connection out of the
// set; the old thread puts it back when its step is done, and ends.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/Thread.h"

namespace velto {

class CLoopEntry;

struct CEventLoop {
  int epoll = -1;
  std::mutex cs;                      // thread, generation, busy and listening
  std::shared_ptr<CThread> thread;    // null while the loop needs none
  unsigned generation = 0;            // the thread that owns the loop is the one started with it
  CLoopEntry* busy = nullptr;    // the connection its thread is stepping
  // Since when (steady clock nanoseconds; 0 while it waits) its thread
  // steps that connection; read by the helper thread without the lock.
  std::atomic<std::int64_t> busySince{0};
  std::atomic<int> connections{0};
  int listener = -1;  // opened before any set holds it, closed after none does
  // Under cs: the listening socket is in the set, or, paused after a
  // failed accept, is put back at resumeAt (steady clock nanoseconds).
  bool listening = false;
  std::int64_t resumeAt = 0;
};

}  // namespace velto

#pragma once
// A connection as it lives in its loop's epoll set: its start block, its
// state machine, the buffers it holds while a request is in hand, and what
// the helper thread reads to end it at its deadline.
//
// Only the loop's thread steps it. The helper thread may end a connection
// that waits in the set only by taking it from armed to kExpired and shutting
// its socket, which reports EPOLLHUP to the set; the loop's thread that takes
// that event removes it. So only the thread that steps a connection frees it.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "server/ClientStartBlock.h"
#include "server/ConnectionBuffers.h"
#include "server/EventLoop.h"
#include "server/HttpStateMachine.h"

namespace velto {

class CLoopEntry {
 public:
  // The state, one word so that the helper thread's check of the deadline
  // and its claim are one step: a connection armed again has a later
  // deadline, and a claim made on the old one fails.
  static constexpr std::int64_t kServing = 0;   // being stepped
  static constexpr std::int64_t kExpired = -1;  // the next event removes it
  // Any other value: armed in the set until that deadline (steady clock
  // nanoseconds; INT64_MAX for none).

  CLoopEntry(std::unique_ptr<ClientStartBlock> start, CRequestHandler& handler, unsigned idleTimeoutMs,
             unsigned headerTimeoutMs)
      : block(std::move(start)),
        loop(block->socket, CPeer{block->clientAddress, block->local}, handler, idleTimeoutMs, headerTimeoutMs) {}

  std::unique_ptr<ClientStartBlock> block;
  CHttpStateMachine loop;
  std::unique_ptr<CConnectionBuffers> buffers;  // only while a request is in hand
  std::atomic<std::int64_t> state{kServing};
  CEventLoop* home = nullptr;                              // the loop whose set holds it
  std::uint32_t interest = 0;                              // the events it waits for in the set; 0 before it first is
  bool settled = false;                                    // past the loop it first had (SettleConnection)
  bool failed = false;                                     // its worker's answer failed: it ends
  CLoopEntry* nextAnswered = nullptr;                      // in its loop's answered list
  std::list<std::unique_ptr<CLoopEntry>>::iterator entry;  // in CWebServer::m_clients
};

}  // namespace velto

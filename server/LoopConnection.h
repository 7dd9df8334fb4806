#pragma once
// A connection as it lives in the server's epoll set: its start block, its
// state machine, the buffers it holds while a request is in hand, and what
// the helper thread reads to end it at its deadline.
//
// It is armed in the set with EPOLLONESHOT, so at most one pool thread holds
// it at a time: the one that took its event. The helper thread may end an
// armed connection only by taking it from kArmed to kExpired and shutting its
// socket, which reports EPOLLHUP to the set; the thread that takes that event
// removes it. So only a thread that holds the connection ever frees it.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "server/ClientStartBlock.h"
#include "server/Connection.h"
#include "server/ConnectionLoop.h"

namespace velto {

class CLoopConnection {
 public:
  // The state, one word so that the helper thread's check of the deadline
  // and its claim are one step: a connection armed again has a later
  // deadline, and a claim made on the old one fails.
  static constexpr std::int64_t kServing = 0;   // held by a pool thread
  static constexpr std::int64_t kExpired = -1;  // the next event removes it
  // Any other value: armed in the set until that deadline (steady clock
  // nanoseconds; INT64_MAX for none).

  CLoopConnection(std::unique_ptr<ClientStartBlock> start, CRequestHandler& handler, unsigned idleTimeoutMs,
                  unsigned headerTimeoutMs)
      : block(std::move(start)),
        loop(block->socket, block->clientAddress, handler, idleTimeoutMs, headerTimeoutMs) {}

  std::unique_ptr<ClientStartBlock> block;
  CConnectionLoop loop;
  std::unique_ptr<CConnection> buffers;  // only while a request is in hand
  std::atomic<std::int64_t> state{kServing};
  bool started = false;  // the socket options are set
  std::list<std::unique_ptr<CLoopConnection>>::iterator entry;  // in CWebServer::m_clients
};

}  // namespace velto

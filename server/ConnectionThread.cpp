// The life of a connection thread: it serves one connection, then waits in
// the park for the next instead of ending, so a new connection costs a
// wake-up rather than a thread's creation (stack mapping and clearing) and
// its end (unmapping, with a flush on every processor).

#include <signal.h>

#include <algorithm>

#include "server/ClientStartBlock.h"
#include "server/ParkedThread.h"
#include "server/WebServer.h"

namespace velto {

unsigned CWebServer::ClientThread(ClientStartBlock* block) {
  // sendfile has no MSG_NOSIGNAL: a peer that went away must not raise
  // SIGPIPE for the process; the call's error ends the connection.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  // Woken once per request: a thread that preempted whatever ran where it
  // woke would force a switch, and a signal between processors, each time.
  PreferBatchScheduling();

  const unsigned long id = CurrentThreadId();
  std::shared_ptr<CParkedThread> parking;
  while (block) {
    ServeConnection(block);
    block = RemoveClient(block, id, parking) ? AwaitNextClient(*parking) : nullptr;
  }
  return kThreadExitCode;
}

// The next connection for a parked thread, or null when it is to end: the
// server stops, or nobody needed it for m_nParkIdleMs.
ClientStartBlock* CWebServer::AwaitNextClient(CParkedThread& parked) {
  ClientStartBlock* block = nullptr;
  if (parked.Await(m_nParkIdleMs, block)) return block;
  {
    std::lock_guard lock(m_csClients);
    auto self = std::find_if(m_parked.begin(), m_parked.end(),
                             [&parked](const std::shared_ptr<CParkedThread>& p) { return p.get() == &parked; });
    if (self != m_parked.end()) {
      m_parked.erase(self);
      Retire(std::move(parked.m_thread));
      return nullptr;
    }
  }
  // AddClient took this thread just as the wait ran out: the block is on its way.
  parked.Await(-1, block);
  return block;
}

// From now on no thread parks; the parked ones end.
void CWebServer::EndParkedThreads() {
  std::lock_guard lock(m_csClients);
  m_bStopping = true;
  for (std::shared_ptr<CParkedThread>& parked : m_parked) {
    Retire(parked->m_thread);
    parked->Hand(nullptr);
  }
  m_parked.clear();
}

}  // namespace velto

#include "http/OpenFileCache.h"
#include "server/WebServer.h"

namespace velto {

unsigned CWebServer::HelperThread() {
  m_hStartupEvent->Set();
  while (!m_shutdownEvent->Wait(kDeadlineSweepMs)) {
    ResumeAccepting();
    ExpireConnections(false);
    m_nDeadlineSweeps.fetch_add(1);
    if (m_pOpenFiles) m_pOpenFiles->DropOlderThan(std::chrono::milliseconds(kOpenFileMaxAgeMs));
    ReapFinished(kReapWaitMs);
  }
  return kThreadExitCode;
}

// Joins the loops' threads that have ended. They are taken off the list
// first, so no lock is held while waiting; one that does not end in time
// goes back on the list for the next round.
void CWebServer::ReapFinished(int timeoutMs) {
  std::list<std::shared_ptr<CThread>> finished;
  {
    std::lock_guard<std::mutex> lock(m_csFinished);
    finished.swap(m_finished);
  }
  for (auto it = finished.begin(); it != finished.end();) {
    if ((*it)->Join(timeoutMs)) {
      it = finished.erase(it);
    } else {
      m_log.Log(LogLevel::kError, "pthread_timedjoin_np(...) timed out, HelperThread");
      ++it;
    }
  }
  if (!finished.empty()) {
    std::lock_guard<std::mutex> lock(m_csFinished);
    m_finished.splice(m_finished.begin(), finished);
  }
}

}  // namespace velto

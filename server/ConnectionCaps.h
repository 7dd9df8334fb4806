#pragma once
// How many connections a server takes, per remote address and from remote
// peers in all. Clients of this computer are neither counted nor refused, so
// a crowd of remote peers cannot lock the user out of their own gallery.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "http/ServerLimits.h"
#include "server/ServerLog.h"

namespace velto {

class CConnectionCaps {
 public:
  explicit CConnectionCaps(CServerLog& log) : m_log(log) {}

  // Fixes the caps for a run: the limits, and no more remote connections
  // than the descriptors allow after the reserve.
  void Configure(const ServerLimits& limits, long descriptorLimit);

  // Counts a new remote connection in. False when a cap refuses it;
  // refusals are logged as one line, then counted into the next line for a
  // while.
  bool Admit(const std::string& address, bool local);
  // Counts an admitted remote connection out.
  void Release(const std::string& address, bool local);

 private:
  void ReportRefusal(const std::string& address);

  CServerLog& m_log;  // where refusals are told
  std::mutex m_cs;
  std::unordered_map<std::string, int> m_perAddress;
  int m_nRemote = 0;
  int m_nMaxRemote = kMaxRemoteConnections;
  int m_nMaxPerAddress = kMaxConnectionsPerAddress;
  int m_nUnreported = 0;
  std::chrono::steady_clock::time_point m_lastReport{};
  bool m_bReported = false;
};

}  // namespace velto

/*
 * Remote connections are tallied per address and in total, both under one mutex, so each
 * successful Admit needs one Release with the same address and flag. Refusals change neither
 * tally; they feed a rate-limited log line.
 */
#include "server/ConnectionCaps.h"

#include <algorithm>

#include "http/ServerLimits.h"
#include "server/ServerLog.h"

namespace velto {

void CConnectionCaps::Configure(const ServerLimits& limits, long descriptorLimit) {
  std::lock_guard lock(m_cs);
  // A descriptor limit below the reserve gives zero, which refuses every remote connection.
  long byDescriptors = std::max<long>(0, (descriptorLimit - kDescriptorReserve) / kDescriptorsPerConnection);
  m_nMaxRemote = static_cast<int>(std::min<long>(limits.maxRemote, byDescriptors));
  m_nMaxPerAddress = limits.maxPerAddress;
}

bool CConnectionCaps::Admit(const std::string& address, bool local) {
  // No cap applies to this computer's own clients: nothing to count, and
  // no lock that every local connection would contend for.
  if (local) return true;
  std::lock_guard lock(m_cs);
  int& count = m_perAddress[address];
  if (count >= m_nMaxPerAddress || m_nRemote >= m_nMaxRemote) {
    // The lookup above inserted a zero entry; dropping it keeps refused addresses from growing the
    // map.
    if (count == 0) m_perAddress.erase(address);
    ReportRefusal(address);
    return false;
  }
  ++count;
  ++m_nRemote;
  return true;
}

void CConnectionCaps::Release(const std::string& address, bool local) {
  if (local) return;
  std::lock_guard lock(m_cs);
  auto entry = m_perAddress.find(address);
  if (entry != m_perAddress.end() && --entry->second <= 0) m_perAddress.erase(entry);
  if (m_nRemote > 0) --m_nRemote;
}

// Runs with m_cs already held by Admit, which guards these counters.
void CConnectionCaps::ReportRefusal(const std::string& address) {
  ++m_nUnreported;
  auto now = std::chrono::steady_clock::now();
  // One refusal logs 1; five more within the interval stay silent, and the next after it logs 6.
  if (m_bReported && now - m_lastReport < std::chrono::milliseconds(kRefusalReportMs)) return;
  m_log.Log(LogLevel::kError,
            "Connection limit reached, %d connection(s) refused, the last from %s (%d per address, %d remote)",
            m_nUnreported, address.c_str(), m_nMaxPerAddress, m_nMaxRemote);
  m_nUnreported = 0;
  m_lastReport = now;
  m_bReported = true;
}

}  // namespace velto

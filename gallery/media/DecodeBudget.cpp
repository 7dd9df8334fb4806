/*
 * Counts the bytes and slots in use under one mutex; Acquire sleeps on m_freed until Release or
 * SetLimit wakes it to test again.
 */
#include "gallery/media/DecodeBudget.h"

namespace velto {

bool CDecodeBudget::Acquire(std::size_t bytes, bool slot) {
  std::unique_lock lock(m_mutex);
  for (;;) {
    // Tested after each wake too: SetLimit may have lowered the limit below what this caller waits
    // for.
    if (bytes > m_nLimit) return false;
    if (m_nInUse + bytes <= m_nLimit && (!slot || m_nInFlight < m_nSlots)) break;
    ++m_nWaits;
    m_freed.wait(lock);
  }
  m_nInUse += bytes;
  if (slot) ++m_nInFlight;
  return true;
}

bool CDecodeBudget::TryGrow(std::size_t bytes) {
  std::lock_guard lock(m_mutex);
  if (m_nInUse + bytes > m_nLimit) return false;
  m_nInUse += bytes;
  return true;
}

void CDecodeBudget::Release(std::size_t bytes, bool slot) {
  {
    std::lock_guard lock(m_mutex);
    m_nInUse -= bytes;
    if (slot) --m_nInFlight;
  }
  // Waiters ask for different amounts, so waking just one could pick one that still does not fit.
  m_freed.notify_all();
}

void CDecodeBudget::SetLimit(std::size_t limit) {
  {
    std::lock_guard lock(m_mutex);
    m_nLimit = limit;
  }
  m_freed.notify_all();
}

std::size_t CDecodeBudget::Limit() const {
  std::lock_guard lock(m_mutex);
  return m_nLimit;
}

std::size_t CDecodeBudget::InUse() const {
  std::lock_guard lock(m_mutex);
  return m_nInUse;
}

std::size_t CDecodeBudget::Waits() const {
  std::lock_guard lock(m_mutex);
  return m_nWaits;
}

}  // namespace velto

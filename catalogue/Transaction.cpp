/*
 * Begins, commits or rolls back on a borrowed connection; one flag tells the destructor whether a
 * transaction is open.
 */
#include "catalogue/Transaction.h"

#include <sqlite3.h>

namespace velto {

CImmediateTransaction::~CImmediateTransaction() {
  if (m_bOpen) sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool CImmediateTransaction::Begin() {
  m_bOpen = sqlite3_exec(m_pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  return m_bOpen;
}

bool CImmediateTransaction::Commit() {
  // A failed COMMIT leaves the flag set, so the destructor still rolls back.
  if (sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  m_bOpen = false;
  return true;
}

}  // namespace velto

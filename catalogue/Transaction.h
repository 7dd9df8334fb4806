#pragma once
// A write transaction begun with BEGIN IMMEDIATE: it takes the database's
// write lock before the first read, so that a check and the write that
// depends on it can never interleave with another writer. Rolled back
// unless committed.

struct sqlite3;

namespace velto {

class CImmediateTransaction {
 public:
  explicit CImmediateTransaction(sqlite3* db) : m_pDb(db) {}
  ~CImmediateTransaction();
  CImmediateTransaction(const CImmediateTransaction&) = delete;
  CImmediateTransaction& operator=(const CImmediateTransaction&) = delete;

  // Waits for the write lock up to the connection's busy timeout.
  bool Begin();
  bool Commit();

 private:
  sqlite3* m_pDb;
  bool m_bOpen = false;
};

}  // namespace velto

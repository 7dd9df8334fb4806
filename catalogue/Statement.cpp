/*
 * Wraps one prepared SQLite statement for its whole life. The constructor keeps the prepare
 * result, and Step returns a failure from there before it touches the statement. Column values
 * belong to the current row, so they are read after a Step that gave SQLITE_ROW.
 */
#include "catalogue/Statement.h"

#include <sqlite3.h>

namespace velto {

CStatement::CStatement(sqlite3* db, const char* sql) {
  m_nPrepareResult = sqlite3_prepare_v2(db, sql, -1, &m_pStatement, nullptr);
}

CStatement::~CStatement() { sqlite3_finalize(m_pStatement); }

void CStatement::Bind(int index, std::string_view text) {
  // A null pointer would bind NULL rather than an empty text.
  const char* data = text.data() != nullptr ? text.data() : "";
  // The length is passed along, so the view needs no NUL at its end.
  sqlite3_bind_text64(m_pStatement, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void CStatement::Bind(int index, long long value) { sqlite3_bind_int64(m_pStatement, index, value); }

void CStatement::Bind(int index, double value) { sqlite3_bind_double(m_pStatement, index, value); }

void CStatement::BindNull(int index) { sqlite3_bind_null(m_pStatement, index); }

void CStatement::Reset() {
  sqlite3_reset(m_pStatement);
  // sqlite3_reset keeps the bindings; without this, a parameter not bound again would carry its
  // last value into the next run.
  sqlite3_clear_bindings(m_pStatement);
}

int CStatement::ParameterCount() const { return sqlite3_bind_parameter_count(m_pStatement); }

int CStatement::Step() {
  if (m_nPrepareResult != SQLITE_OK) return m_nPrepareResult;
  return sqlite3_step(m_pStatement);
}

bool CStatement::Run() { return Step() == SQLITE_DONE; }

std::optional<std::string> CStatement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(m_pStatement, column);
  if (text == nullptr) return std::nullopt;
  // The byte count is asked after the text, because fetching the text may convert the value and
  // change its length.
  return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_pStatement, column));
}

long long CStatement::Integer(int column) const { return sqlite3_column_int64(m_pStatement, column); }

double CStatement::Real(int column) const { return sqlite3_column_double(m_pStatement, column); }

bool CStatement::IsNull(int column) const { return sqlite3_column_type(m_pStatement, column) == SQLITE_NULL; }

}  // namespace velto

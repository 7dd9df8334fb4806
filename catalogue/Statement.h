#pragma once
// A prepared SQLite statement that finalizes itself. A statement that failed
// to prepare reports that failure from its first Step, so that callers check
// one result.

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace velto {

class CStatement {
 public:
  CStatement(sqlite3* db, const char* sql);
  ~CStatement();
  CStatement(const CStatement&) = delete;
  CStatement& operator=(const CStatement&) = delete;

  // Parameters are numbered from 1; the text is copied.
  void Bind(int index, std::string_view text);
  void Bind(int index, long long value);
  void Bind(int index, double value);
  void BindNull(int index);
  int ParameterCount() const;
  // Ready to run again, every parameter NULL.
  void Reset();
  // SQLITE_ROW, SQLITE_DONE or the error code.
  int Step();
  // Runs a statement that returns no rows: true when it completed.
  bool Run();

  // Column values of the current row, numbered from 0.
  std::optional<std::string> Text(int column) const;
  long long Integer(int column) const;
  double Real(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3_stmt* m_pStatement = nullptr;
  int m_nPrepareResult = 0;
};

}  // namespace velto

/*
 * Joins a fixed heading with one line holding the code in hexadecimal and SQLite's message for it.
 */
#include "catalogue/DatabaseError.h"

#include <sqlite3.h>

#include <cstdio>

#include "catalogue/FolderRecord.h"

namespace velto {

namespace {

constexpr const char kHeading[] = "Access database error:\n\n";
constexpr std::size_t kLineLimit = 199;  // newline included

std::string ErrorLine(int code, const char* message) {
  char number[16];
  std::snprintf(number, sizeof number, "%0x ", static_cast<unsigned>(code));
  std::string line = number;
  line += message != nullptr ? message : "";
  // Cutting to 198 bytes leaves room for the newline within the 199; a character that straddles
  // the cut is dropped whole.
  return std::string(CutUtf8(line, kLineLimit - 1)) + "\n";
}

}  // namespace

std::string DatabaseErrorText(sqlite3* db) {
  if (db == nullptr) return kHeading;
  return kHeading + ErrorLine(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

std::string DatabaseErrorText(int code) { return kHeading + ErrorLine(code, sqlite3_errstr(code)); }

}  // namespace velto

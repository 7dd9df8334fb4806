#pragma once
// One step of the catalogue's upgrade: a part of the schema an older file
// lacks, added once, in one transaction; another connection may have added
// it while this one waited for the lock. An SQLite result code.

struct sqlite3;

namespace velto {

int AddSchemaOnce(sqlite3* db, const char* presence, const char* schema);

}  // namespace velto

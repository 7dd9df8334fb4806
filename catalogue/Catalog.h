#pragma once
// The album catalogue: albums and tags in the SQLite file velto.mdb.
// Results: 0 success, 1 name taken, 2 or 3 nothing found, 100 database error.

#include <mutex>
#include <string>
#include <vector>

#include "catalogue/FolderRecord.h"

struct sqlite3;

namespace velto {

class CCatalog {
 public:
  CCatalog() = default;
  virtual ~CCatalog();
  CCatalog(const CCatalog&) = delete;
  CCatalog& operator=(const CCatalog&) = delete;

  // Makes sure the database file exists in the home (copied from the web
  // root, never overwriting) and remembers its path. Always 0.
  int PrepareDatabase();
  // The same for an explicit database file and shipped copy (tests).
  int PrepareDatabase(const std::string& databasePath, const std::string& shippedCopy);

  int AddAlbum(const std::string& name, const std::string& folder, const std::string& description,
               std::string& error);
  int ModifyAlbum(const std::string& id, const std::string& name, const std::string& folder,
                  const std::string& description, std::string& error);
  int DeleteAlbum(const std::string& name, std::string& error);
  int ListAlbums(std::vector<FolderRecord>& albums, std::string& error);
  int SetAlbumFolder(const std::string& id, const std::string& folder, std::string& error);
  int SetTag(const std::string& createKey, const std::string& modifyKey, const std::string& nameKey,
             const std::string& tag, std::string& error);
  int GetTag(const std::string& createKey, const std::string& modifyKey, const std::string& nameKey,
             std::string& tag, std::string& error);

 private:
  int OpenConnection(std::string& error);
  std::string DatabaseErrorText() const;

  std::string m_strDatabasePath;
  sqlite3* m_pConnection = nullptr;
  std::mutex m_cs;
};

}  // namespace velto

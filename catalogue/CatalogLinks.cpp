// The share link operations of CCatalog.

#include <sqlite3.h>

#include "catalogue/Catalog.h"
#include "catalogue/Statement.h"

namespace velto {

namespace {

// Stores, lists, finds and revokes share links in t_share_link and keeps their use time and byte
// count. Each operation holds m_cs, opens the connection if needed and runs a single statement, so
// none begins a transaction of its own. Both readers append their own clause to this shared column
// list, which is why it ends in a space, and turn rows into records through LinkOf.
constexpr const char* kLinkColumns =
    "SELECT f_id, f_token, f_label, f_album, f_path, f_expiry, f_password, f_download, f_add, f_created, f_used, "
    "f_revoked, f_added_bytes FROM t_share_link ";

// The indexes follow the order of kLinkColumns, from f_id at 0 to f_added_bytes at 12; a column
// put in the middle shifts all that follow it. Flags are true for any nonzero number.
ShareLinkRow LinkOf(const CStatement& row) {
  ShareLinkRow link;
  link.id = row.Integer(0);
  link.token = row.Text(1).value_or("");
  link.label = row.Text(2).value_or("");
  link.album = row.Text(3).value_or("");
  link.path = row.Text(4).value_or("");
  link.expiry = static_cast<std::time_t>(row.Integer(5));
  link.passwordHash = row.Text(6).value_or("");
  link.mayDownload = row.Integer(7) != 0;
  link.mayAdd = row.Integer(8) != 0;
  link.created = static_cast<std::time_t>(row.Integer(9));
  link.lastUsed = static_cast<std::time_t>(row.Integer(10));
  link.revoked = row.Integer(11) != 0;
  link.addedBytes = row.Integer(12);
  return link;
}

}  // namespace

// A new link starts unused and unrevoked, and f_added_bytes takes its column default of 0. A token
// already in the table breaks the UNIQUE rule, so the insert fails and link.id keeps its old
// value.
CatalogResult CCatalog::AddShareLink(ShareLinkRow& link, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CStatement insert(m_pConnection,
                    "INSERT INTO t_share_link (f_token, f_label, f_album, f_path, f_expiry, f_password, f_download, "
                    "f_add, f_created, f_used, f_revoked) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, 0)");
  insert.Bind(1, link.token);
  insert.Bind(2, link.label);
  insert.Bind(3, link.album);
  insert.Bind(4, link.path);
  insert.Bind(5, static_cast<long long>(link.expiry));
  insert.Bind(6, link.passwordHash);
  insert.Bind(7, link.mayDownload ? 1LL : 0LL);
  insert.Bind(8, link.mayAdd ? 1LL : 0LL);
  insert.Bind(9, static_cast<long long>(link.created));
  if (!insert.Run()) return Failed(error);
  // f_id is the INTEGER PRIMARY KEY and thus the rowid. Read under the lock, before another insert
  // on this connection could replace it.
  link.id = sqlite3_last_insert_rowid(m_pConnection);
  return kCatalogOk;
}

CatalogResult CCatalog::ListShareLinks(std::vector<ShareLinkRow>& links, std::string& error) {
  links.clear();
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CStatement select(m_pConnection, (std::string(kLinkColumns) + "ORDER BY f_id").c_str());
  int step = SQLITE_DONE;
  while ((step = select.Step()) == SQLITE_ROW) links.push_back(LinkOf(select));
  if (step != SQLITE_DONE) return Failed(error);
  return links.empty() ? kNothingFound : kCatalogOk;
}

CatalogResult CCatalog::FindShareLink(long long id, ShareLinkRow& link, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CStatement select(m_pConnection, (std::string(kLinkColumns) + "WHERE f_id = ?1").c_str());
  select.Bind(1, id);
  const int step = select.Step();
  if (step == SQLITE_DONE) return kNothingFound;
  if (step != SQLITE_ROW) return Failed(error);
  // Revoked and expired links are found as well, so the caller has to look at revoked and expiry.
  // The record is written only when a row was found.
  link = LinkOf(select);
  return kCatalogOk;
}

CatalogResult CCatalog::RevokeShareLink(long long id, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CStatement update(m_pConnection, "UPDATE t_share_link SET f_revoked = 1 WHERE f_id = ?1");
  update.Bind(1, id);
  if (!update.Run()) return Failed(error);
  // SQLite counts the rows matched, even if f_revoked was 1 before, so only an unknown id gives 0.
  return sqlite3_changes(m_pConnection) > 0 ? kCatalogOk : kNothingFound;
}

CatalogResult CCatalog::AddShareLinkBytes(long long id, long long bytes, long long cap, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  // One statement checks and counts, so two uploads that end together
  // never pass the cap between them.
  CStatement update(m_pConnection,
                    "UPDATE t_share_link SET f_added_bytes = f_added_bytes + ?2 "
                    "WHERE f_id = ?1 AND f_added_bytes + ?2 <= ?3");
  // With 900 bytes counted and a cap of 1000, adding 100 reaches the cap and is counted, while 101
  // matches no row. That refusal and an unknown id both return kNothingFound.
  update.Bind(1, id);
  update.Bind(2, bytes);
  update.Bind(3, cap);
  if (!update.Run()) return Failed(error);
  return sqlite3_changes(m_pConnection) > 0 ? kCatalogOk : kNothingFound;
}

CatalogResult CCatalog::MarkShareLinkUsed(long long id, std::time_t when, std::string& error) {
  std::lock_guard lock(m_cs);
  if (CatalogResult result = OpenConnection(error)) return result;
  CStatement update(m_pConnection, "UPDATE t_share_link SET f_used = ?2 WHERE f_id = ?1");
  update.Bind(1, id);
  update.Bind(2, static_cast<long long>(when));
  // The number of changed rows is not looked at, so an id that no link has still gives kCatalogOk.
  return update.Run() ? kCatalogOk : Failed(error);
}

}  // namespace velto

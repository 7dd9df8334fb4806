#pragma once
// The album catalogue: albums and tags in the SQLite file velto.mdb.
// Results: 0 success, 1 name taken, 2 or 3 nothing found, 100 database error.
//
// Every operation holds m_cs from its first step to its last and takes no
// other lock, so it may be called with the album list cache's lock held,
// never the other way round; but the tag search, which holds it only to
// open the shared connection and reads through one of its own. Checks and the writes that depend on them run
// in one immediate transaction, so that several catalogues, in this process
// or another, may share one file. Names compare without regard to ASCII
// letter case.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/FolderRecord.h"
#include "catalogue/ShareLink.h"

struct sqlite3;

namespace velto {

enum CatalogResult : int {
  kCatalogOk = 0,
  kAlbumNameTaken = 1,
  kNothingFound = 2,
  kNoAlbumWithName = 3,
  kDatabaseError = 100,
};

// Where a photo lives: its album's id and its path inside the album's
// folder; tags, favourites and covers are kept by it. Tag rows stored
// before places were kept have none.
struct TagPlace {
  std::string album;
  std::string path;  // "sub/name.jpg"; empty when the place is unknown
  bool Known() const { return !path.empty(); }
};

// One row of t_tag: the file's name checksum and times, its place where it
// was stored with one, and its text.
struct TagRow {
  std::string nameKey;
  std::string createKey;
  std::string modifyKey;
  std::string tag;
  TagPlace place{};
};

inline constexpr const char kAlbumNameTakenText[] = "The album name already exist.";
inline constexpr const char kDatabaseFileName[] = "velto.mdb";
// Long enough for another process's write to finish, short enough that a
// stuck one is reported rather than hanging the caller.
inline constexpr int kCatalogBusyTimeoutMs = 5000;

class CCatalog {
 public:
  CCatalog() = default;
  virtual ~CCatalog();
  CCatalog(const CCatalog&) = delete;
  CCatalog& operator=(const CCatalog&) = delete;

  // Makes sure home/velto.mdb exists (copied from the web root, never
  // overwriting) and remembers its path. Always 0: a missing file makes the
  // later operations fail instead.
  CatalogResult PrepareHomeDatabase(const std::string& home);
  // The same for an explicit database file and shipped copy.
  CatalogResult PrepareDatabase(const std::string& databasePath, const std::string& shippedCopy);
  const std::string& DatabasePath() const { return m_strDatabasePath; }

  CatalogResult AddAlbum(const std::string& name, const std::string& folder, const std::string& description,
                         std::string& error);
  // Never changes f_id. Works on the first album with this id.
  CatalogResult ModifyAlbum(const std::string& id, const std::string& name, const std::string& folder,
                            const std::string& description, std::string& error);
  // Deletes the first album with this name.
  CatalogResult DeleteAlbum(const std::string& name, std::string& error);
  // Every album in the order they were added; 2 and no rows when there is none.
  CatalogResult ListAlbums(std::vector<FolderRecord>& albums, std::string& error);
  // Leaves the row alone when the stored folder exists and equals folder
  // without regard to case; stores folder otherwise.
  CatalogResult SetAlbumFolder(const std::string& id, const std::string& folder, std::string& error);
  // A photo's tag is kept under its place, so no other photo ever shows it;
  // without a place it is kept under the keys alone, in a row of no place.
  CatalogResult SetTag(const std::string& createKey, const std::string& modifyKey, const std::string& nameKey,
                       const TagPlace& place, const std::string& tag, std::string& error);
  CatalogResult SetTag(const std::string& createKey, const std::string& modifyKey, const std::string& nameKey,
                       const std::string& tag, std::string& error) {
    return SetTag(createKey, modifyKey, nameKey, TagPlace{}, tag, error);
  }
  // Looks for the row of the photo's place, then among rows of no place for
  // the same file unchanged, then with one of its times changed; never by
  // the name's checksum alone, which thousands of names share. 2 leaves tag
  // untouched.
  CatalogResult GetTag(const std::string& createKey, const std::string& modifyKey, const std::string& nameKey,
                       const TagPlace& place, std::string& tag, std::string& error);
  CatalogResult GetTag(const std::string& createKey, const std::string& modifyKey, const std::string& nameKey,
                       std::string& tag, std::string& error) {
    return GetTag(createKey, modifyKey, nameKey, TagPlace{}, tag, error);
  }
  // The tag rows whose text holds every word of text as the start of one
  // of its words, without regard to case or accents, newest first, at most
  // limit; 2 and no rows when none does or text has no word (a text
  // holding a zero byte has none). Reads through a connection of its own,
  // so other operations go on while it runs.
  CatalogResult SearchTags(const std::string& text, int limit, std::vector<TagRow>& rows, std::string& error);

  // Share links (t_share_link, added to older catalogues on first open).
  // Adding sets link.id; the token must be new.
  CatalogResult AddShareLink(ShareLinkRow& link, std::string& error);
  // Every link, revoked ones too, in the order they were made.
  CatalogResult ListShareLinks(std::vector<ShareLinkRow>& links, std::string& error);
  CatalogResult FindShareLink(long long id, ShareLinkRow& link, std::string& error);
  // 2 when no link has the id; revoking one twice is no error.
  CatalogResult RevokeShareLink(long long id, std::string& error);
  CatalogResult MarkShareLinkUsed(long long id, std::time_t when, std::string& error);
  // Counts bytes its guests added, unless the link's count would pass cap:
  // then 2 and nothing counted.
  CatalogResult AddShareLinkBytes(long long id, long long bytes, long long cap, std::string& error);

  // A photo the owner marked with a heart, or unmarked.
  CatalogResult SetFavourite(const TagPlace& place, bool favourite, std::string& error);
  CatalogResult IsFavourite(const TagPlace& place, bool& favourite, std::string& error);
  // The marked photos, the latest marked first, at most limit.
  CatalogResult ListFavourites(int limit, std::vector<TagPlace>& places, std::string& error);
  // The photo (its path inside the album) chosen as the face of the
  // album's folder at folder ("" for the album itself); an empty photo
  // takes the choice back. GetCover gives 2 when none was chosen.
  CatalogResult SetCover(const std::string& album, const std::string& folder, const std::string& photo,
                         std::string& error);
  CatalogResult GetCover(const std::string& album, const std::string& folder, std::string& photo, std::string& error);

 private:
  // Opens the connection on first use and checks that the file holds the
  // catalogue's tables; 100 (with the text) when it cannot.
  CatalogResult OpenConnection(std::string& error);
  std::string DatabaseErrorText() const;
  // Fills error from the connection's latest error and returns 100.
  CatalogResult Failed(std::string& error) const;
  // A new album id that no row holds yet; empty on a database error.
  std::optional<std::string> UnusedAlbumId();
  void CloseConnection();

  std::string m_strDatabasePath;
  sqlite3* m_pConnection = nullptr;
  std::mutex m_cs;
};

}  // namespace velto

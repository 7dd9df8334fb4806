#pragma once
// What the album manager does: its rows (a copy of the album list cache,
// reloaded after every change), the selection it keeps across a reload, and
// on close whether the gallery's album list must be reloaded.

#include <functional>
#include <string>
#include <vector>

#include "catalogue/CatalogueStamp.h"
#include "catalogue/FolderRecord.h"

namespace velto {

class CAlbumEditor;
class CAlbumListCache;
class CCatalog;
class CConfigFile;
class CPrompt;

class CAlbumManager {
 public:
  // lastFolder: where the editors' folder browsers start, kept by the
  // manager's owner from one dialog to the next.
  CAlbumManager(CCatalog& catalog, CAlbumListCache& albumList, CConfigFile& config, std::string& lastFolder);
  virtual ~CAlbumManager() = default;

  // Shows the editor modally; true when it closed with OK.
  using EditorRunner = std::function<bool(CAlbumEditor& editor)>;

  // Fills the rows, focuses row 0 and reads the "Album" switch.
  void Open();
  // Reloads the album list cache from the catalogue, then the rows from it;
  // the first fill also takes the snapshot.
  void Fill();
  // Fills again when the catalogue file changed since the last fill (a
  // command or another window), keeping the same album selected; true then.
  // Add, Edit and Delete start with it, so an edit starts from the album as
  // it now is and never writes back an older one.
  bool RefreshIfChanged();
  void Add(const EditorRunner& runEditor);
  void Edit(const EditorRunner& runEditor);
  void Delete(CPrompt& prompt);
  // Compares the rows with the snapshot and writes the "Album" switch.
  void Close(bool onlyMediaFiles);

  const std::vector<FolderRecord>& Rows() const { return m_rows; }
  int Selected() const { return m_nSelected; }
  int Focused() const { return m_nFocused; }
  // A row the user clicked (-1 for none): selected and focused.
  void Select(int row);
  // The check box's state when the dialog opened.
  bool OnlyMediaFilesAtOpen() const { return m_bAlbumsOnlyAtOpen; }

  std::string m_strSnapshot = "0";  // "0" until the first fill
  bool m_bAlbumsOnlyAtOpen = false;
  bool m_bChanged = false;

 private:
  std::string Snapshot() const;
  int ValidRow(int row) const;

  CCatalog& m_catalog;
  std::string& m_lastFolder;
  CAlbumListCache& m_albumList;
  CConfigFile& m_config;
  std::vector<FolderRecord> m_rows;
  CatalogueStamp m_stamp;  // the catalogue file at the last fill
  int m_nSelected = -1;
  int m_nFocused = -1;
};

}  // namespace velto

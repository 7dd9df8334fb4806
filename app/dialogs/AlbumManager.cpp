/*
 * Keeps a private copy of the album list and runs the add, edit and delete steps on it, with the
 * user interface passed in as an EditorRunner or a CPrompt. Open must come first, as its Fill
 * takes the snapshot that Close compares with. Each command first picks up outside changes through
 * RefreshIfChanged, then acts, then calls Fill to reload the cache and the rows. Selection and
 * focus are row numbers, with -1 for none, so they are checked or looked up again after a reload.
 */
#include "app/dialogs/AlbumManager.h"

#include "app/dialogs/AlbumEditor.h"
#include "app/dialogs/DialogTexts.h"
#include "app/dialogs/Prompt.h"
#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "platform/AsciiCase.h"
#include "platform/ConfigFile.h"
#include "platform/Settings.h"

namespace velto {

namespace {

// No real snapshot can equal this marker: an empty list gives an empty string, and each row adds a
// tab and CR LF.
constexpr char kSnapshotMarker[] = "0";

}  // namespace

CAlbumManager::CAlbumManager(CCatalog& catalog, CAlbumListCache& albumList, CConfigFile& config,
                             std::string& lastFolder)
    : m_catalog(catalog), m_lastFolder(lastFolder), m_albumList(albumList), m_config(config) {}

void CAlbumManager::Open() {
  Fill();
  m_nFocused = ValidRow(0);
  m_bAlbumsOnlyAtOpen = CSettings(m_config).AlbumsOnly();
}

void CAlbumManager::Fill() {
  // Pages served to other machines while the dialog is open see each
  // change at once. A failed refresh keeps the old list, which is then shown.
  std::string error;
  // The stamp is taken before the read. A change that lands between the two leaves an older stamp,
  // so the next RefreshIfChanged reloads; the other order could miss it.
  m_stamp = StampOfCatalogue(m_catalog.DatabasePath());
  m_albumList.Refresh(m_catalog, error);
  m_albumList.Visit([this](const std::vector<FolderRecord>& rows) { m_rows = rows; });
  if (m_strSnapshot == kSnapshotMarker) m_strSnapshot = Snapshot();
  m_nSelected = ValidRow(m_nSelected);
  m_nFocused = ValidRow(m_nFocused);
}

std::string CAlbumManager::Snapshot() const {
  std::string snapshot;
  for (const FolderRecord& row : m_rows) {
    snapshot += row.f_directory;
    snapshot += '\t';
    snapshot += row.f_alias;
    snapshot += "\r\n";
  }
  return snapshot;
}

int CAlbumManager::ValidRow(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1; }

// Rows may move when the list is reloaded, so the ids are noted before Fill replaces m_rows and
// are searched for afterwards. If the selected album is gone, rowOf gives -1, and a following Edit
// or Delete returns without doing anything.
bool CAlbumManager::RefreshIfChanged() {
  if (StampOfCatalogue(m_catalog.DatabasePath()) == m_stamp) return false;
  // The same album stays selected and focused, wherever it now is.
  auto idOf = [this](int row) { return row >= 0 ? std::string(m_rows[row].f_id) : std::string(); };
  const std::string selected = idOf(m_nSelected);
  const std::string focused = idOf(m_nFocused);
  Fill();
  auto rowOf = [this](const std::string& id) {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
      if (!id.empty() && id == m_rows[i].f_id) return static_cast<int>(i);
    return -1;
  };
  m_nSelected = rowOf(selected);
  m_nFocused = focused.empty() ? ValidRow(m_nFocused) : rowOf(focused);
  return true;
}

void CAlbumManager::Select(int row) {
  m_nSelected = ValidRow(row);
  m_nFocused = m_nSelected;
}

void CAlbumManager::Add(const EditorRunner& runEditor) {
  RefreshIfChanged();
  const int selected = m_nSelected;
  const int focused = m_nFocused;
  CAlbumEditor editor(m_catalog, m_lastFolder);
  if (!runEditor(editor)) return;
  Fill();
  // The new album is not selected for the user.
  m_nSelected = ValidRow(selected);
  m_nFocused = ValidRow(focused);
}

void CAlbumManager::Edit(const EditorRunner& runEditor) {
  RefreshIfChanged();
  const int row = m_nSelected;
  if (row < 0) return;
  CAlbumEditor editor(m_catalog, m_lastFolder);
  editor.m_strId = m_rows[row].f_id;
  editor.m_strAlias = m_rows[row].f_alias;
  editor.m_strFolder = m_rows[row].f_directory;
  editor.m_strDescript = m_rows[row].f_descript;
  if (!runEditor(editor)) return;
  Fill();
  Select(row);
}

void CAlbumManager::Delete(CPrompt& prompt) {
  RefreshIfChanged();
  const int row = m_nSelected;
  if (row < 0) return;
  if (!prompt.AskYesNo(kRemoveSelectedText)) return;
  std::string error;
  m_catalog.DeleteAlbum(m_rows[row].f_alias, error);
  // A failed deletion is reported, and the list is still reloaded so that it shows what the
  // catalogue holds.
  if (!error.empty()) prompt.ShowError(error);
  Fill();
  // When the last row went, its predecessor takes its place.
  const int count = static_cast<int>(m_rows.size());
  // With three rows, deleting row 2 leaves a count of 2 and selects row 1. Deleting the only row
  // leaves 0 and gives Select(-1), which clears selection and focus.
  Select(row < count ? row : count - 1);
}

void CAlbumManager::Close(bool onlyMediaFiles) {
  // Both checks only ever set m_bChanged, and the second stands apart from the first so that the
  // switch is stored whatever the rows did.
  if (!EqualsNoCase(Snapshot(), m_strSnapshot)) m_bChanged = true;
  if (CSettings(m_config).SetAlbumsOnly(onlyMediaFiles).changed) m_bChanged = true;
}

}  // namespace velto

#pragma once
// The album manager: every album with its folder, name and description,
// Add, Edit and Delete, and the switch that limits folder listings to image
// and video files.

#include "app/dialogs/ListDialog.h"

class QCheckBox;

namespace velto {

class CAlbumManager;

class CAlbumListDlg : public CListDialog {
  Q_OBJECT

 public:
  CAlbumListDlg(CAlbumManager& manager, QWidget* parent = nullptr);

  QCheckBox* OnlyMediaFiles() const { return m_pOnlyMedia; }

  void OnAdd();
  void OnEdit();
  void OnDelete();
  // Whichever way the dialog closes, its logic sees the close.
  void done(int result) override;

 private:
  void ShowRows() override;
  bool RefreshIfChanged() override;

  CAlbumManager& m_manager;
  QCheckBox* m_pOnlyMedia;
};

}  // namespace velto

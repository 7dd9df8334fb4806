#pragma once
// The album manager: every album with its folder, name and description,
// Add, Edit and Delete, and the switch that limits folder listings to image
// and video files.

#include <QDialog>

class QCheckBox;

namespace velto {

class CAlbumManager;
class CButtonBar;
class CReportList;

class CAlbumListDlg : public QDialog {
  Q_OBJECT

 public:
  CAlbumListDlg(CAlbumManager& manager, QWidget* parent = nullptr);

  CButtonBar* Buttons() const { return m_wndButtons; }
  CReportList* List() const { return m_wndList; }
  QCheckBox* OnlyMediaFiles() const { return m_pOnlyMedia; }

  void OnAdd();
  void OnEdit();
  void OnDelete();
  // Whichever way the dialog closes, its logic sees the close.
  void done(int result) override;

 protected:
  // Coming back to the dialog (from a terminal, say) shows a change made
  // there meanwhile.
  void changeEvent(QEvent* event) override;

 private:
  void ShowRows();
  void OnCommand(unsigned commandId);
  void OnContextMenu(const QPoint& position);

  CAlbumManager& m_manager;
  CButtonBar* m_wndButtons;
  CReportList* m_wndList;
  QCheckBox* m_pOnlyMedia;
};

}  // namespace velto

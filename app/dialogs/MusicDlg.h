#pragma once
// The background music dialog: the music files in playing order with Add,
// Delete, Up and Down, and the switches "Shuffle" and "Repeat".

#include <QDialog>

class QCheckBox;

namespace velto {

class CButtonBar;
class CMusicListEditor;
class CReportList;

// The file-open dialog's filter list.
inline constexpr const char kMusicFilterList[] =
    "All Files (*.*)|*.*|Chart Files (*.mid; *.rmi; *.midi)|*.mid; *.rmi; *.midi|Worksheet Files (asf) (*.asf; "
    "*.wm)|*.asf; *.wm|Data Files (*.avi; *.wmv)|*.avi; *.wmv|Data Files (*.wav; *.snd)|*.wav; *.snd|Data Files "
    "(*.mp3; *.mp2)|*.mp3; *.mp2||";

class CMusicDlg : public QDialog {
  Q_OBJECT

 public:
  CMusicDlg(CMusicListEditor& editor, QWidget* parent = nullptr);

  CButtonBar* Buttons() const { return m_wndButtons; }
  CReportList* List() const { return m_wndList; }
  QCheckBox* Shuffle() const { return m_pShuffle; }
  QCheckBox* Repeat() const { return m_pRepeat; }

  void OnAdd();
  void OnDelete();
  void OnUp();
  void OnDown();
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

  CMusicListEditor& m_editor;
  CButtonBar* m_wndButtons;
  CReportList* m_wndList;
  QCheckBox* m_pShuffle;
  QCheckBox* m_pRepeat;
};

}  // namespace velto

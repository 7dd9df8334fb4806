#pragma once
// The background music dialog: the music files in playing order with Add,
// Delete, Up and Down, and the switches "Shuffle" and "Repeat".

#include "app/dialogs/ListDialog.h"

class QCheckBox;

namespace velto {

class CMusicListEditor;

// The file-open dialog's filter list.
inline constexpr const char kMusicFilterList[] =
    "All Files (*.*)|*.*|Chart Files (*.mid; *.rmi; *.midi)|*.mid; *.rmi; *.midi|Worksheet Files (asf) (*.asf; "
    "*.wm)|*.asf; *.wm|Data Files (*.avi; *.wmv)|*.avi; *.wmv|Data Files (*.wav; *.snd)|*.wav; *.snd|Data Files "
    "(*.mp3; *.mp2)|*.mp3; *.mp2||";

class CMusicDlg : public CListDialog {
  Q_OBJECT

 public:
  CMusicDlg(CMusicListEditor& editor, QWidget* parent = nullptr);

  QCheckBox* Shuffle() const { return m_pShuffle; }
  QCheckBox* Repeat() const { return m_pRepeat; }

  void OnAdd();
  void OnDelete();
  void OnUp();
  void OnDown();
  // Whichever way the dialog closes, its logic sees the close.
  void done(int result) override;

 private:
  void ShowRows() override;
  bool RefreshIfChanged() override;

  CMusicListEditor& m_editor;
  QCheckBox* m_pShuffle;
  QCheckBox* m_pRepeat;
};

}  // namespace velto

#pragma once
// The album editor: folder, album name and description of one album, for
// creating and for editing alike.

#include <QDialog>

class QLineEdit;

namespace velto {

class CAlbumEditor;

class CAlbumEditDlg : public QDialog {
  Q_OBJECT

 public:
  CAlbumEditDlg(CAlbumEditor& editor, QWidget* parent = nullptr);

  QLineEdit* FolderEdit() const { return m_pFolder; }
  QLineEdit* NameEdit() const { return m_pAlias; }
  QLineEdit* DescriptionEdit() const { return m_pDescript; }

  void OnBrowse();
  void OnOK();

 private:
  void TakeTexts();
  void ShowTexts();

  CAlbumEditor& m_editor;
  QLineEdit* m_pFolder;
  QLineEdit* m_pAlias;
  QLineEdit* m_pDescript;
};

}  // namespace velto

/*
 * Puts three text fields in front of a CAlbumEditor and leaves the decisions to it. TakeTexts
 * copies the fields into the editor before it acts, and ShowTexts copies them back at the start
 * and after browsing. On OK the editor's outcome closes the dialog or keeps it open. The editor is
 * held by reference, so it must outlive the dialog.
 */
#include "app/dialogs/AlbumEditDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/dialogs/AlbumEditor.h"
#include "app/dialogs/DialogTexts.h"
#include "app/dialogs/DialogUnits.h"
#include "app/dialogs/FileChoosers.h"
#include "app/dialogs/MessageBox.h"

namespace velto {

CAlbumEditDlg::CAlbumEditDlg(CAlbumEditor& editor, QWidget* parent)
    : QDialog(parent),
      m_editor(editor),
      m_pFolder(new QLineEdit(this)),
      m_pAlias(new QLineEdit(this)),
      m_pDescript(new QLineEdit(this)) {
  setWindowTitle("Create a Photo Album");
  auto* grid = new QGridLayout(this);
  auto* browse = new QPushButton("...", this);
  // Buttons in a dialog are auto-default, so without this Enter could open the folder chooser
  // instead of confirming.
  browse->setAutoDefault(false);
  grid->addWidget(new QLabel(kFolderLabel, this), 0, 0);
  grid->addWidget(m_pFolder, 0, 1);
  grid->addWidget(browse, 0, 2);
  grid->addWidget(new QLabel(kAlbumNameLabel, this), 1, 0);
  grid->addWidget(m_pAlias, 1, 1, 1, 2);
  grid->addWidget(new QLabel(kDescriptionLabel, this), 2, 0);
  grid->addWidget(m_pDescript, 2, 1, 1, 2);
  grid->setRowStretch(3, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  grid->addWidget(buttons, 4, 0, 1, 3);

  connect(browse, &QPushButton::clicked, this, &CAlbumEditDlg::OnBrowse);
  // Bound to OnOK rather than accept, so that a refused entry can keep the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &CAlbumEditDlg::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(DialogUnitsToPixels(this, 238, 131));
  ShowTexts();
}

void CAlbumEditDlg::TakeTexts() {
  m_editor.m_strFolder = m_pFolder->text().toStdString();
  m_editor.m_strAlias = m_pAlias->text().toStdString();
  m_editor.m_strDescript = m_pDescript->text().toStdString();
}

void CAlbumEditDlg::ShowTexts() {
  m_pFolder->setText(QString::fromStdString(m_editor.m_strFolder));
  m_pAlias->setText(QString::fromStdString(m_editor.m_strAlias));
  m_pDescript->setText(QString::fromStdString(m_editor.m_strDescript));
}

void CAlbumEditDlg::OnBrowse() {
  // Typed text must reach the editor first, because ShowTexts below overwrites all three fields.
  TakeTexts();
  const QString chosen = ChooseFolder(this, "Select a photo folder", QString::fromStdString(m_editor.LastFolder()));
  // An empty path changes nothing. Choosing /photos/trip proposes the name "trip", but only while
  // the name is empty.
  m_editor.FolderChosen(chosen.toStdString());
  ShowTexts();
}

void CAlbumEditDlg::OnOK() {
  TakeTexts();
  CMessageBoxPrompt prompt(this);
  switch (m_editor.OnOK(prompt)) {
    case CAlbumEditor::Outcome::Accepted:
      accept();
      break;
    // Reached when the catalogue refuses the album without an error text; there is nothing to
    // show, so the dialog closes as if cancelled.
    case CAlbumEditor::Outcome::Cancelled:
      reject();
      break;
    case CAlbumEditor::Outcome::Stay:
      if (m_editor.FocusField() == AlbumField::Folder) m_pFolder->setFocus();
      if (m_editor.FocusField() == AlbumField::Name) m_pAlias->setFocus();
      break;
  }
}

}  // namespace velto

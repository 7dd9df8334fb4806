/*
 * Shows the playing order held by a CMusicListEditor and passes the user's actions on to it. Add,
 * Delete, Up and Down change the editor's list in memory and then redraw it from there, with the
 * selection and focus the editor chose. The music file is written only at closing, when done hands
 * both switches to the editor's Close.
 */
#include "app/dialogs/MusicDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/controls/Pictures.h"
#include "app/dialogs/ClosingButton.h"
#include "app/dialogs/DialogUnits.h"
#include "app/dialogs/FileChoosers.h"
#include "app/dialogs/MessageBox.h"
#include "app/dialogs/MusicListEditor.h"
#include "app/dialogs/ReportList.h"

namespace velto {

namespace {

enum Command : unsigned { kAdd = 300, kDelete = 302, kUp = 303, kDown = 304 };

}  // namespace

CMusicDlg::CMusicDlg(CMusicListEditor& editor, QWidget* parent)
    : CListDialog("Background Music", {{"File Name", 2, 3}, {"Alias", 1, 3}}, QAbstractItemView::ExtendedSelection,
                  parent),
      m_editor(editor),
      m_pShuffle(new QCheckBox("Shuffle", this)),
      m_pRepeat(new QCheckBox("Repeat", this)) {
  SetCommands({{kAdd, kAddPicture, "Add a new background music", "Add", [this] { OnAdd(); }},
               {kDelete, kDeletePicture, "Remove the selected item", "Delete", [this] { OnDelete(); }},
               {kUp, kUpPicture, "Move up the selected item", "Up", [this] { OnUp(); }},
               {kDown, kDownPicture, "Move down the selected item", "Down", [this] { OnDown(); }}});

  auto* switches = new QHBoxLayout;
  switches->addWidget(m_pShuffle);
  switches->addWidget(m_pRepeat);
  switches->addStretch(1);
  LayoutBelow()->addLayout(switches);
  AddClosingButton(LayoutBelow(), this, "Ok");

  // Several rows can be selected, so the whole set goes to the editor. Its commands work on this
  // stored selection and not on the list control.
  connect(List(), &CReportList::SelectionChangedByUser, this, [this] { m_editor.SetSelection(List()->SelectedRows()); });

  resize(DialogUnitsToPixels(this, 366, 303));
  // Open reads the music list and both switches, so it has to come before ShowRows and the
  // setChecked calls.
  m_editor.Open();
  ShowRows();
  m_pShuffle->setChecked(m_editor.ShuffleAtOpen());
  m_pRepeat->setChecked(m_editor.RepeatAtOpen());
}

bool CMusicDlg::RefreshIfChanged() { return m_editor.RefreshIfChanged(); }

// Rows returns one entry per file in list order, so a row number in the control is also the index
// in the editor.
void CMusicDlg::ShowRows() {
  std::vector<QStringList> rows;
  for (const MusicRow& row : m_editor.Rows()) {
    rows.push_back({QString::fromStdString(row.path), QString::fromStdString(row.alias)});
  }
  List()->ShowRows(rows, Picture(kMusicRowPicture), m_editor.Focused(), m_editor.Selection());
}

// A cancelled file dialog gives no paths. Add is still called and may pick up an outside change,
// so the rows are shown in any case.
void CMusicDlg::OnAdd() {
  std::vector<std::string> paths;
  for (const QString& path : ChooseFiles(this, NameFilters(kMusicFilterList))) paths.push_back(path.toStdString());
  m_editor.Add(paths);
  ShowRows();
}

void CMusicDlg::OnDelete() {
  CMessageBoxPrompt prompt(this);
  m_editor.Delete(prompt);
  ShowRows();
}

void CMusicDlg::OnUp() {
  m_editor.Up();
  ShowRows();
}

void CMusicDlg::OnDown() {
  m_editor.Down();
  ShowRows();
}

// Escape and the window's close button arrive here as well, so they store the edited list just as
// the Ok button does.
void CMusicDlg::done(int result) {
  m_editor.Close(m_pShuffle->isChecked(), m_pRepeat->isChecked());
  QDialog::done(result);
}

}  // namespace velto

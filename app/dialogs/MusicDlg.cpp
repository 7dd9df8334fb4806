/*
 * Connects the widgets of the background music window to the list editor, which owns the data.
 * Each action follows one path: the editor changes its working list, then ShowRows rebuilds the
 * visible rows from it. In the other direction, selection changes made by the user are copied into
 * the editor, so Delete, Up and Down need no row arguments. The editor must be opened before the
 * first ShowRows, and it is closed from done.
 */
#include "app/dialogs/MusicDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include "app/controls/ButtonBar.h"
#include "app/controls/Pictures.h"
#include "app/dialogs/ClosingButton.h"
#include "app/dialogs/DialogUnits.h"
#include "app/dialogs/FileChoosers.h"
#include "app/dialogs/MessageBox.h"
#include "app/dialogs/MusicListEditor.h"
#include "app/dialogs/ReportList.h"

namespace velto {

namespace {

// These ids only tie a button to its case in OnCommand; the context menu calls the same handlers
// directly.
enum Command : unsigned { kAdd = 300, kDelete = 302, kUp = 303, kDown = 304 };

}  // namespace

CMusicDlg::CMusicDlg(CMusicListEditor& editor, QWidget* parent)
    : QDialog(parent),
      m_editor(editor),
      m_wndButtons(new CButtonBar(this)),
      m_wndList(new CReportList({{"File Name", 2, 3}, {"Alias", 1, 3}}, QAbstractItemView::ExtendedSelection, this)),
      m_pShuffle(new QCheckBox("Shuffle", this)),
      m_pRepeat(new QCheckBox("Repeat", this)) {
  setWindowTitle("Background Music");

  m_wndButtons->SetImageSize(58, 16);
  m_wndButtons->SetButtonSize(62, 20);
  m_wndButtons->AddButton(Picture(kAddPicture), kAdd, "Add a new background music");
  m_wndButtons->AddButton(Picture(kDeletePicture), kDelete, "Remove the selected item");
  m_wndButtons->AddButton(Picture(kUpPicture), kUp, "Move up the selected item");
  m_wndButtons->AddButton(Picture(kDownPicture), kDown, "Move down the selected item");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_wndButtons);
  layout->addWidget(m_wndList, 1);
  auto* switches = new QHBoxLayout;
  switches->addWidget(m_pShuffle);
  switches->addWidget(m_pRepeat);
  switches->addStretch(1);
  layout->addLayout(switches);
  AddClosingButton(layout, this, "Ok");

  connect(m_wndButtons, &CButtonBar::Command, this, &CMusicDlg::OnCommand);
  connect(m_wndList, &QTreeWidget::customContextMenuRequested, this, &CMusicDlg::OnContextMenu);
  // The editor has to know the selection before a command runs, as its edits work on its own copy.
  // ShowRows does not raise this signal, so restoring a selection cannot feed back into the
  // editor.
  connect(m_wndList, &CReportList::SelectionChangedByUser, this,
          [this] { m_editor.SetSelection(m_wndList->SelectedRows()); });

  resize(DialogUnitsToPixels(this, 366, 303));
  // Open loads the rows and both switch values, so the three steps after it depend on it.
  m_editor.Open();
  ShowRows();
  m_pShuffle->setChecked(m_editor.ShuffleAtOpen());
  m_pRepeat->setChecked(m_editor.RepeatAtOpen());
}

void CMusicDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // ActivationChange arrives on losing activation as well as on gaining it, hence isActiveWindow.
  // The reread stands last so that other events do not touch the disk, and the rows are rebuilt
  // only when it reports a change.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_editor.RefreshIfChanged()) ShowRows();
}

void CMusicDlg::ShowRows() {
  std::vector<QStringList> rows;
  for (const MusicRow& row : m_editor.Rows()) {
    rows.push_back({QString::fromStdString(row.path), QString::fromStdString(row.alias)});
  }
  // Focus and selection come from the editor too, because rebuilding the rows discards whatever
  // the widget had.
  m_wndList->ShowRows(rows, Picture(kMusicRowPicture), m_editor.Focused(), m_editor.Selection());
}

void CMusicDlg::OnCommand(unsigned commandId) {
  switch (commandId) {
    case kAdd: OnAdd(); break;
    case kDelete: OnDelete(); break;
    case kUp: OnUp(); break;
    case kDown: OnDown(); break;
    default: break;
  }
}

void CMusicDlg::OnContextMenu(const QPoint& position) {
  QMenu menu(this);
  connect(menu.addAction("Add"), &QAction::triggered, this, &CMusicDlg::OnAdd);
  connect(menu.addAction("Delete"), &QAction::triggered, this, &CMusicDlg::OnDelete);
  connect(menu.addAction("Up"), &QAction::triggered, this, &CMusicDlg::OnUp);
  connect(menu.addAction("Down"), &QAction::triggered, this, &CMusicDlg::OnDown);
  // The position is relative to the viewport, not to the list with its header, so the viewport has
  // to do the mapping.
  menu.exec(m_wndList->viewport()->mapToGlobal(position));
}

// A cancelled chooser gives no paths. Add still runs then and may pick up a changed music.txt, so
// the rows are shown again in every case.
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

void CMusicDlg::done(int result) {
  // The result is not looked at: Escape stores the list and the switches just as accepting does.
  m_editor.Close(m_pShuffle->isChecked(), m_pRepeat->isChecked());
  QDialog::done(result);
}

}  // namespace velto

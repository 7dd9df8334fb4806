#include "app/dialogs/MusicDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/controls/ButtonBar.h"
#include "app/controls/Pictures.h"
#include "app/dialogs/DialogUnits.h"
#include "app/dialogs/FileChoosers.h"
#include "app/dialogs/MessageBox.h"
#include "app/dialogs/MusicListEditor.h"

namespace velto {

namespace {

enum Command : unsigned { kAdd = 300, kDelete = 302, kUp = 303, kDown = 304 };

}  // namespace

CMusicDlg::CMusicDlg(CMusicListEditor& editor, QWidget* parent)
    : QDialog(parent),
      m_editor(editor),
      m_wndButtons(new CButtonBar(this)),
      m_wndList(new QTreeWidget(this)),
      m_pShuffle(new QCheckBox("Shuffle", this)),
      m_pRepeat(new QCheckBox("Repeat", this)) {
  setWindowTitle("Background Music");

  m_wndButtons->SetImageSize(58, 16);
  m_wndButtons->SetButtonSize(62, 20);
  m_wndButtons->AddButton(Picture(kAddPicture), kAdd, "Add a new background music");
  m_wndButtons->AddButton(Picture(kDeletePicture), kDelete, "Remove the selected item");
  m_wndButtons->AddButton(Picture(kUpPicture), kUp, "Move up the selected item");
  m_wndButtons->AddButton(Picture(kDownPicture), kDown, "Move down the selected item");

  m_wndList->setRootIsDecorated(false);
  m_wndList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_wndList->setAllColumnsShowFocus(true);
  m_wndList->setUniformRowHeights(true);
  m_wndList->setIconSize(QSize(16, 16));
  m_wndList->setHeaderLabels({"File Name", "Alias"});
  m_wndList->header()->setStretchLastSection(false);
  m_wndList->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* ok = new QPushButton("Ok", this);
  ok->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_wndButtons);
  layout->addWidget(m_wndList, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_pShuffle);
  bottom->addWidget(m_pRepeat);
  bottom->addStretch(1);
  bottom->addWidget(ok);
  layout->addLayout(bottom);

  connect(m_wndButtons, &CButtonBar::Command, this, &CMusicDlg::OnCommand);
  connect(m_wndList, &QTreeWidget::customContextMenuRequested, this, &CMusicDlg::OnContextMenu);
  connect(m_wndList, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (m_bShowingRows) return;
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_wndList->selectedItems()) rows.push_back(m_wndList->indexOfTopLevelItem(item));
    m_editor.SetSelection(std::move(rows));
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  resize(DialogUnitsToPixels(this, 366, 303));
  m_editor.Open();
  ShowRows();
  m_pShuffle->setChecked(m_editor.ShuffleAtOpen());
  m_pRepeat->setChecked(m_editor.RepeatAtOpen());
}

void CMusicDlg::ShowRows() {
  m_bShowingRows = true;
  m_wndList->clear();
  const QIcon icon = Picture(kMusicRowPicture);
  for (const MusicRow& row : m_editor.Rows()) {
    auto* item = new QTreeWidgetItem(m_wndList);
    item->setText(0, QString::fromStdString(row.path));
    item->setText(1, QString::fromStdString(row.alias));
    item->setToolTip(0, item->text(0));
    item->setToolTip(1, item->text(1));
    item->setIcon(0, icon);
  }
  QItemSelectionModel* selection = m_wndList->selectionModel();
  selection->clearSelection();
  if (m_editor.Focused() >= 0) {
    selection->setCurrentIndex(m_wndList->model()->index(m_editor.Focused(), 0), QItemSelectionModel::NoUpdate);
  }
  for (int row : m_editor.Selection()) {
    selection->select(m_wndList->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  m_bShowingRows = false;
}

void CMusicDlg::SizeColumns() {
  const int width = m_wndList->viewport()->width() - 10;
  m_wndList->setColumnWidth(0, 2 * width / 3);
  m_wndList->setColumnWidth(1, width / 3);
}

void CMusicDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  SizeColumns();
}

void CMusicDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SizeColumns();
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
  menu.exec(m_wndList->viewport()->mapToGlobal(position));
}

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
  m_editor.Close(m_pShuffle->isChecked(), m_pRepeat->isChecked());
  QDialog::done(result);
}

}  // namespace velto

#include "app/dialogs/AlbumListDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/controls/ButtonBar.h"
#include "app/controls/Pictures.h"
#include "app/dialogs/AlbumEditDlg.h"
#include "app/dialogs/AlbumEditor.h"
#include "app/dialogs/AlbumManager.h"
#include "app/dialogs/DialogUnits.h"
#include "app/dialogs/MessageBox.h"

namespace velto {

namespace {

enum Command : unsigned { kAdd = 300, kEdit = 301, kDelete = 302 };

constexpr char kMediaFilesText[] =
    "Image files (gif, bmp, jpg, jpeg, tif, tiff, png), video files (mid, wav, mp3, mp2, avi, wmv, mov, qt, rm, "
    "asf, mpv, mpeg, mpg, dat) ";

}  // namespace

CAlbumListDlg::CAlbumListDlg(CAlbumManager& manager, QWidget* parent)
    : QDialog(parent),
      m_manager(manager),
      m_wndButtons(new CButtonBar(this)),
      m_wndList(new QTreeWidget(this)),
      m_pOnlyMedia(new QCheckBox("Only display image and video files.", this)) {
  setWindowTitle("Digital Photo Album");

  m_wndButtons->SetImageSize(58, 16);
  m_wndButtons->SetButtonSize(62, 20);
  m_wndButtons->AddButton(Picture(kAddPicture), kAdd, "Add a new photo album");
  m_wndButtons->AddButton(Picture(kEditPicture), kEdit, "Edit the selected item");
  m_wndButtons->AddButton(Picture(kDeletePicture), kDelete, "Remove the selected item");

  m_wndList->setRootIsDecorated(false);
  m_wndList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_wndList->setAllColumnsShowFocus(true);
  m_wndList->setUniformRowHeights(true);
  m_wndList->setIconSize(QSize(16, 16));
  m_wndList->setHeaderLabels({"Folder", "Album Name", "Description"});
  m_wndList->header()->setStretchLastSection(false);
  m_wndList->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* ok = new QPushButton("Ok", this);
  ok->setDefault(true);
  auto* note = new QLabel(kMediaFilesText, this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_wndButtons);
  layout->addWidget(m_wndList, 1);
  layout->addWidget(m_pOnlyMedia);
  layout->addWidget(note);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(ok);
  layout->addLayout(bottom);

  connect(m_wndButtons, &CButtonBar::Command, this, &CAlbumListDlg::OnCommand);
  connect(m_wndList, &QTreeWidget::customContextMenuRequested, this, &CAlbumListDlg::OnContextMenu);
  connect(m_wndList, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  connect(m_wndList, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (m_bShowingRows) return;
    const QList<QTreeWidgetItem*> selected = m_wndList->selectedItems();
    m_manager.Select(selected.isEmpty() ? -1 : m_wndList->indexOfTopLevelItem(selected.front()));
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  resize(DialogUnitsToPixels(this, 366, 303));
  m_manager.Open();
  ShowRows();
  m_pOnlyMedia->setChecked(m_manager.OnlyMediaFilesAtOpen());
}

void CAlbumListDlg::ShowRows() {
  m_bShowingRows = true;
  m_wndList->clear();
  const QIcon icon = Picture(kAlbumRowPicture);
  for (const FolderRecord& row : m_manager.Rows()) {
    auto* item = new QTreeWidgetItem(m_wndList);
    const QString texts[] = {QString::fromUtf8(row.f_directory), QString::fromUtf8(row.f_alias),
                             QString::fromUtf8(row.f_descript)};
    for (int column = 0; column < 3; ++column) {
      item->setText(column, texts[column]);
      item->setToolTip(column, texts[column]);
    }
    item->setIcon(0, icon);
  }
  QItemSelectionModel* selection = m_wndList->selectionModel();
  selection->clearSelection();
  if (m_manager.Focused() >= 0) {
    selection->setCurrentIndex(m_wndList->model()->index(m_manager.Focused(), 0), QItemSelectionModel::NoUpdate);
  }
  if (m_manager.Selected() >= 0) {
    selection->select(m_wndList->model()->index(m_manager.Selected(), 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  m_bShowingRows = false;
}

void CAlbumListDlg::SizeColumns() {
  const int width = m_wndList->viewport()->width() - 10;
  m_wndList->setColumnWidth(0, width / 2);
  m_wndList->setColumnWidth(1, width / 4);
  m_wndList->setColumnWidth(2, width / 4);
}

void CAlbumListDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  SizeColumns();
}

void CAlbumListDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SizeColumns();
}

void CAlbumListDlg::OnCommand(unsigned commandId) {
  switch (commandId) {
    case kAdd: OnAdd(); break;
    case kEdit: OnEdit(); break;
    case kDelete: OnDelete(); break;
    default: break;
  }
}

void CAlbumListDlg::OnContextMenu(const QPoint& position) {
  QMenu menu(this);
  connect(menu.addAction("Add"), &QAction::triggered, this, &CAlbumListDlg::OnAdd);
  connect(menu.addAction("Edit"), &QAction::triggered, this, &CAlbumListDlg::OnEdit);
  connect(menu.addAction("Delete"), &QAction::triggered, this, &CAlbumListDlg::OnDelete);
  menu.exec(m_wndList->viewport()->mapToGlobal(position));
}

namespace {

bool RunEditor(CAlbumEditor& editor, QWidget* parent) {
  CAlbumEditDlg dialog(editor, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void CAlbumListDlg::OnAdd() {
  m_manager.Add([this](CAlbumEditor& editor) { return RunEditor(editor, this); });
  ShowRows();
}

void CAlbumListDlg::OnEdit() {
  m_manager.Edit([this](CAlbumEditor& editor) { return RunEditor(editor, this); });
  ShowRows();
}

void CAlbumListDlg::OnDelete() {
  CMessageBoxPrompt prompt(this);
  m_manager.Delete(prompt);
  ShowRows();
}

void CAlbumListDlg::done(int result) {
  m_manager.Close(m_pOnlyMedia->isChecked());
  QDialog::done(result);
}

}  // namespace velto

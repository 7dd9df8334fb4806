#include "app/dialogs/AlbumListDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "app/controls/ButtonBar.h"
#include "app/controls/Pictures.h"
#include "app/dialogs/AlbumEditDlg.h"
#include "app/dialogs/AlbumEditor.h"
#include "app/dialogs/AlbumManager.h"
#include "app/dialogs/ClosingButton.h"
#include "app/dialogs/DialogUnits.h"
#include "app/dialogs/MessageBox.h"
#include "app/dialogs/ReportList.h"

namespace velto {

namespace {

enum Command : unsigned { kAdd = 300, kEdit = 301, kDelete = 302 };

// The kinds of the gallery's media lists (gallery/pages/FileKinds.cpp).
constexpr char kMediaFilesText[] =
    "Image files (gif, bmp, jpg, jpeg, tif, tiff, png, webp, avif, heic, heif, jxl, and camera raw files: dng, "
    "cr2, cr3, nef, nrw, arw, orf, rw2, raf, pef, srw), video files (mp4, m4v, mov, webm, mkv, avi, wmv, qt, rm, "
    "asf, mpv, mpeg, mpg, dat), audio files (mid, wav, mp3, mp2) ";

}  // namespace

CAlbumListDlg::CAlbumListDlg(CAlbumManager& manager, QWidget* parent)
    : QDialog(parent),
      m_manager(manager),
      m_wndButtons(new CButtonBar(this)),
      m_wndList(new CReportList({{"Folder", 1, 2}, {"Album Name", 1, 4}, {"Description", 1, 4}},
                                QAbstractItemView::SingleSelection, this)),
      m_pOnlyMedia(new QCheckBox("Only display image and video files.", this)) {
  setWindowTitle("Digital Photo Album");

  m_wndButtons->SetImageSize(58, 16);
  m_wndButtons->SetButtonSize(62, 20);
  m_wndButtons->AddButton(Picture(kAddPicture), kAdd, "Add a new photo album");
  m_wndButtons->AddButton(Picture(kEditPicture), kEdit, "Edit the selected item");
  m_wndButtons->AddButton(Picture(kDeletePicture), kDelete, "Remove the selected item");

  auto* note = new QLabel(kMediaFilesText, this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_wndButtons);
  layout->addWidget(m_wndList, 1);
  layout->addWidget(m_pOnlyMedia);
  layout->addWidget(note);
  AddClosingButton(layout, this, "Ok");

  connect(m_wndButtons, &CButtonBar::Command, this, &CAlbumListDlg::OnCommand);
  connect(m_wndList, &QTreeWidget::customContextMenuRequested, this, &CAlbumListDlg::OnContextMenu);
  connect(m_wndList, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  connect(m_wndList, &CReportList::SelectionChangedByUser, this, [this] {
    const std::vector<int> selected = m_wndList->SelectedRows();
    m_manager.Select(selected.empty() ? -1 : selected.front());
  });

  resize(DialogUnitsToPixels(this, 366, 303));
  m_manager.Open();
  ShowRows();
  m_pOnlyMedia->setChecked(m_manager.OnlyMediaFilesAtOpen());
}

void CAlbumListDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_manager.RefreshIfChanged()) ShowRows();
}

void CAlbumListDlg::ShowRows() {
  std::vector<QStringList> rows;
  for (const FolderRecord& row : m_manager.Rows()) {
    rows.push_back({QString::fromUtf8(row.f_directory), QString::fromUtf8(row.f_alias),
                    QString::fromUtf8(row.f_descript)});
  }
  std::vector<int> selected;
  if (m_manager.Selected() >= 0) selected.push_back(m_manager.Selected());
  m_wndList->ShowRows(rows, Picture(kAlbumRowPicture), m_manager.Focused(), selected);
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

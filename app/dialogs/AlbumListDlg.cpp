/*
 * Shows the album rows of a CAlbumManager and turns clicks, buttons and menu entries into calls on
 * it. The dialog holds no album data of its own: each command runs in the manager, and ShowRows
 * then rebuilds the list from the manager's rows, selection and focus. Selection changes by the
 * user travel the other way, through Select. The check box is read once, at closing, when done
 * hands its state to the manager.
 */
#include "app/dialogs/AlbumListDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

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

// The kinds of the gallery's media lists (gallery/media/FileKinds.cpp).
constexpr char kMediaFilesText[] =
    "Image files (gif, bmp, jpg, jpeg, tif, tiff, png, webp, avif, heic, heif, jxl, and camera raw files: dng, "
    "cr2, cr3, nef, nrw, arw, orf, rw2, raf, pef, srw), video files (mp4, m4v, mov, webm, mkv, avi, wmv, qt, rm, "
    "asf, mpv, mpeg, mpg, dat), audio files (mid, wav, mp3, mp2) ";

}  // namespace

CAlbumListDlg::CAlbumListDlg(CAlbumManager& manager, QWidget* parent)
    : CListDialog("Digital Photo Album", {{"Folder", 1, 2}, {"Album Name", 1, 4}, {"Description", 1, 4}},
                  QAbstractItemView::SingleSelection, parent),
      m_manager(manager),
      m_pOnlyMedia(new QCheckBox("Only display image and video files.", this)) {
  // The ids must differ from one another, because OnCommand runs the first command whose id
  // matches.
  SetCommands({{kAdd, kAddPicture, "Add a new photo album", "Add", [this] { OnAdd(); }},
               {kEdit, kEditPicture, "Edit the selected item", "Edit", [this] { OnEdit(); }},
               {kDelete, kDeletePicture, "Remove the selected item", "Delete", [this] { OnDelete(); }}});

  auto* note = new QLabel(kMediaFilesText, this);
  note->setWordWrap(true);
  LayoutBelow()->addWidget(m_pOnlyMedia);
  LayoutBelow()->addWidget(note);
  AddClosingButton(LayoutBelow(), this, "Ok");

  // OnEdit ignores the item that was double-clicked and edits the row last recorded by Select.
  connect(List(), &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  connect(List(), &CReportList::SelectionChangedByUser, this, [this] {
    const std::vector<int> selected = List()->SelectedRows();
    m_manager.Select(selected.empty() ? -1 : selected.front());
  });

  resize(DialogUnitsToPixels(this, 366, 303));
  // Open comes first: it fills the rows that ShowRows reads and loads the switch that the check
  // box shows.
  m_manager.Open();
  ShowRows();
  m_pOnlyMedia->setChecked(m_manager.OnlyMediaFilesAtOpen());
}

bool CAlbumListDlg::RefreshIfChanged() { return m_manager.RefreshIfChanged(); }

// The three cells follow the column order given in the constructor: folder, name, description. A
// manager selection of -1 becomes an empty vector, so no row is selected.
void CAlbumListDlg::ShowRows() {
  std::vector<QStringList> rows;
  for (const FolderRecord& row : m_manager.Rows()) {
    rows.push_back({QString::fromUtf8(row.f_directory), QString::fromUtf8(row.f_alias),
                    QString::fromUtf8(row.f_descript)});
  }
  std::vector<int> selected;
  if (m_manager.Selected() >= 0) selected.push_back(m_manager.Selected());
  List()->ShowRows(rows, Picture(kAlbumRowPicture), m_manager.Focused(), selected);
}

namespace {

bool RunEditor(CAlbumEditor& editor, QWidget* parent) {
  CAlbumEditDlg dialog(editor, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// The rows are shown again even after a cancelled editor, since Add may have reloaded them from a
// changed catalogue before the editor opened.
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

// QDialog sends OK, Escape and the window's close button through done, so the manager has settled
// m_bChanged by the time exec returns.
void CAlbumListDlg::done(int result) {
  m_manager.Close(m_pOnlyMedia->isChecked());
  QDialog::done(result);
}

}  // namespace velto

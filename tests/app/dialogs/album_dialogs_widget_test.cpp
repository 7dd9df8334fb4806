// The album manager and editor on screen: their messages, list, buttons and
// what closing them reports.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/controls/ButtonBar.h"
#include "app/dialogs/AlbumEditDlg.h"
#include "app/dialogs/AlbumEditor.h"
#include "app/dialogs/AlbumListDlg.h"
#include "app/dialogs/AlbumManager.h"
#include "tests/app/dialogs/DialogWidgetFixture.h"

namespace velto {
namespace {

// Drives the album manager and album editor windows with simulated clicks and keys, then compares
// the widgets with what reached the catalogue. A test builds the logic object (CAlbumManager or
// CAlbumEditor) over the fixture's shared catalog and lastFolder and wraps it in its dialog.
// Results are read from the widgets, from StoredAlbums() and from shown, the list of messages that
// would have popped up. A dialog opened from another one blocks the click that opened it, so its
// handler is handed to WhenModal before that click. The constants are positions in the manager's
// button bar.
constexpr int kAddButton = 0, kEditButton = 1, kDeleteButton = 2;

class AlbumDialogsTest : public test::DialogWidgetTest {
 protected:
  // Goes through the dialog's button box, so the click takes the same route as a user's: the
  // editor checks the fields, and the dialog closes only if it accepts. The dialog must own a
  // QDialogButtonBox with an Ok button, because both lookups are used unchecked.
  void PressOk(CAlbumEditDlg& dialog) {
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }
  // The button is found by its caption, so a new caption on the dialog needs the same change here.
  static void Browse(CAlbumEditDlg& dialog) { Click(&dialog, "..."); }
};

TEST_F(AlbumDialogsTest, TheEditorShowsEachRefusalAndFocusesTheField) {
  CAlbumEditor editor(catalog, lastFolder);
  CAlbumEditDlg dialog(editor);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Create a Photo Album");
  struct Case {
    QString folder;
    QString name;
    QString message;
    // Points into the dialog above, so the table has to be built after it.
    QLineEdit* focus;
  } cases[] = {
      {"", "Trip", "Please specify a valid folder.", dialog.FolderEdit()},
      {"/photos/trip", QString(31, 'n'), "Album Name max length limited is 30 .", dialog.NameEdit()},
      {"/photos/trip", "   ", "Please specify a valid album name.", dialog.NameEdit()},
      {"/photos/trip", "Rock & Roll", "Album Name can not include: \\ / : * ? < > \" ' | # , ; &", dialog.NameEdit()},
  };
  for (const Case& c : cases) {
    // One dialog serves all the cases. Without this the second pass would count two messages and
    // fail the size check.
    shown.clear();
    dialog.FolderEdit()->setText(c.folder);
    dialog.NameEdit()->setText(c.name);
    // Focus is parked on a field that no case expects. Three cases in a row expect the name field,
    // so without this step focus left over from the case before could pass for focus set by the
    // refusal.
    dialog.DescriptionEdit()->setFocus();
    PressOk(dialog);
    ASSERT_EQ(shown.size(), 1u) << c.name.toStdString();
    EXPECT_EQ(shown[0].text, c.message);
    EXPECT_EQ(shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(shown[0].parent, &dialog);
    EXPECT_EQ(dialog.focusWidget(), c.focus) << c.name.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // A refusal leaves the text as typed: the three blanks are still three blanks, although the
    // check treated them as no name.
    EXPECT_EQ(dialog.NameEdit()->text(), c.name);
  }
  EXPECT_TRUE(StoredAlbums().empty());

  // The folder is still "/photos/trip" from the last case. The name is 32 characters as typed and
  // 30 once the blanks are gone, so it passes only if trimming comes before the length check.
  dialog.NameEdit()->setText(QString(30, 'n') + "  ");
  PressOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // A stored album reads as name|folder|description, so an empty description leaves the bar at the
  // end.
  EXPECT_EQ(StoredAlbums(), std::vector<std::string>{std::string(30, 'n') + "|/photos/trip|"});
}

TEST_F(AlbumDialogsTest, TheFolderBrowserStartsAtTheLastFolderAndProposesTheName) {
  std::vector<QString> starts;
  QString answer = "/photos/Summer 2024";
  // Stands in for the system's browser. It captures answer by reference, so assigning answer later
  // changes what the next browse returns, and starts collects the folder each browse was told to
  // open in.
  SetFolderChooser([&](QWidget*, const QString& title, const QString& start) {
    EXPECT_EQ(title, "Select a photo folder");
    starts.push_back(start);
    return answer;
  });
  // Emptied so that the start folder seen in the second browse can only have come from the first
  // choice.
  lastFolder.clear();
  CAlbumEditor editor(catalog, lastFolder);
  CAlbumEditDlg dialog(editor);
  dialog.show();
  dialog.DescriptionEdit()->setText("typed before browsing");
  Browse(dialog);
  EXPECT_EQ(dialog.FolderEdit()->text(), "/photos/Summer 2024");
  EXPECT_EQ(dialog.NameEdit()->text(), "Summer 2024");
  // Browsing fills in the folder and the name; text typed earlier in the third field has to
  // survive that.
  EXPECT_EQ(dialog.DescriptionEdit()->text(), "typed before browsing");

  // A second browse starts where the first ended; a typed name stays.
  dialog.NameEdit()->setText("Mine");
  answer = "/photos/Winter";
  Browse(dialog);
  // Stops the test here if the chooser was not called, since back() on an empty vector is
  // undefined.
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts.back(), "/photos/Summer 2024");
  EXPECT_EQ(dialog.NameEdit()->text(), "Mine");

  // Cancelled: nothing changes.
  answer.clear();
  // The empty answer stands for a cancelled browser. It must not be taken as a folder, so the
  // choice from the second browse stays.
  Browse(dialog);
  EXPECT_EQ(dialog.FolderEdit()->text(), "/photos/Winter");
}

TEST_F(AlbumDialogsTest, TheSystemsFolderBrowserOpensWithTheLastFolderSelected) {
  // No chooser is installed in this test, so a real QFileDialog opens, and it needs folders that
  // exist on disk. The sibling folder gives the browser a second entry it could wrongly select.
  const std::string last = home.MakeDir("photos/Autumn");
  home.MakeDir("photos/Spring");
  lastFolder = last;
  CAlbumEditor editor(catalog, lastFolder);
  CAlbumEditDlg dialog(editor);
  dialog.show();
  QString title, directory;
  QStringList selected;
  // Registered before Browse, which does not return until the browser is closed. The values are
  // copied out because the browser is looked at only while it is open.
  WhenModal<QFileDialog>([&](QFileDialog* browser) {
    title = browser->windowTitle();
    directory = browser->directory().absolutePath();
    selected = browser->selectedFiles();
    // QFileDialog declares accept() protected, while QDialog has it public. The function is
    // virtual, so the call through the base still runs the file dialog's own version.
    static_cast<QDialog*>(browser)->accept();  // as its Choose button does
  });
  Browse(dialog);
  EXPECT_EQ(title, "Select a photo folder");
  // The browser opens in the parent, "photos", with "Autumn" marked in it. Accepting at once
  // therefore returns the last folder itself and not its parent.
  EXPECT_EQ(directory.toStdString(), home.Path("photos"));
  EXPECT_EQ(selected, QStringList{QString::fromStdString(last)});
  EXPECT_EQ(dialog.FolderEdit()->text().toStdString(), last);
  EXPECT_EQ(dialog.NameEdit()->text(), "Autumn");
}

class AlbumListTest : public AlbumDialogsTest {
 protected:
  // Stores two albums and then gives them distinct ids from their row numbers, album1 and album2.
  // Both are added back to back and could otherwise share an id, and a change meant for one would
  // reach both.
  void SetUp() override {
    AlbumDialogsTest::SetUp();
    AddAlbum("One", "/photos/one", "first");
    AddAlbum("Two", "/photos/two", "second");
    test::Sql(home.Path("velto.mdb"), "UPDATE t_folder SET f_id = 'album' || rowid");
  }
};

TEST_F(AlbumListTest, TheListShowsEveryAlbumInThreeColumns) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  CAlbumListDlg dialog(manager);
  dialog.show();
  // The column widths are taken from the viewport, whose size is settled only when the window is
  // really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Digital Photo Album");
  QTreeWidget* list = dialog.List();
  QTreeWidgetItem* header = list->headerItem();
  EXPECT_EQ(header->text(0), "Folder");
  EXPECT_EQ(header->text(1), "Album Name");
  EXPECT_EQ(header->text(2), "Description");
  // Ten pixels are held back and the rest is split 2:1:1 in whole numbers. A viewport of 610
  // leaves 600, which gives columns of 300, 150 and 150.
  const int width = list->viewport()->width() - 10;
  EXPECT_EQ(list->columnWidth(0), width / 2);
  EXPECT_EQ(list->columnWidth(1), width / 4);
  EXPECT_EQ(list->columnWidth(2), width / 4);
  EXPECT_EQ(Column(list, 0), (std::vector<QString>{"/photos/one", "/photos/two"}));
  EXPECT_EQ(Column(list, 1), (std::vector<QString>{"One", "Two"}));
  EXPECT_EQ(Column(list, 2), (std::vector<QString>{"first", "second"}));
  // The current row and the selection are separate things here: row 0 has the focus, yet nothing
  // is selected, so Edit and Delete have no album to act on until a row is clicked.
  EXPECT_EQ(list->currentIndex().row(), 0) << "row 0 has the focus";
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(dialog.OnlyMediaFiles()->isChecked());
  EXPECT_EQ(dialog.OnlyMediaFiles()->text(), "Only display image and video files.");
}

TEST_F(AlbumListTest, EscapeWithoutAChangeReportsNoneAndTheCheckBoxAloneDoes) {
  // The order matters because both passes share config. The first closes untouched and writes "0";
  // the second ticks the box and leaves "1", which the dialog after the loop then reads.
  for (bool toggle : {false, true}) {
    CAlbumManager manager(catalog, albumList, config, lastFolder);
    CAlbumListDlg dialog(manager);
    dialog.show();
    if (toggle) Tick(dialog.OnlyMediaFiles());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(manager.m_bChanged, toggle);
    EXPECT_EQ(config.GetString("Options", "Album", "-"), toggle ? "1" : "0");
  }
  // This dialog is never shown, so the box must already be set from config when the constructor
  // returns.
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  CAlbumListDlg dialog(manager);
  EXPECT_TRUE(dialog.OnlyMediaFiles()->isChecked()) << "read back on the next opening";
}

TEST_F(AlbumListTest, DeletingTheLastRowAsksAndSelectsTheNewLastRow) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  CAlbumListDlg dialog(manager);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ClickRow(dialog.List(), 1);
  // The fixture's reply to questions. The first Delete is answered with No and must leave both
  // albums stored.
  answerYes = false;
  ClickButton(dialog.Buttons(), kDeleteButton);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Are you sure you want to remove the selected item?");
  EXPECT_EQ(shown[0].icon, MessageIcon::Question);
  EXPECT_EQ(StoredAlbums().size(), 2u);

  answerYes = true;
  // No row is clicked again in between, so this also shows that answering No left the selection in
  // place.
  ClickButton(dialog.Buttons(), kDeleteButton);
  EXPECT_EQ(Column(dialog.List(), 1), std::vector<QString>{"One"});
  ASSERT_EQ(dialog.List()->selectedItems().size(), 1);
  EXPECT_EQ(dialog.List()->selectedItems()[0]->text(1), "One");
  EXPECT_EQ(dialog.List()->currentIndex().row(), 0);
  EXPECT_EQ(StoredAlbums(), std::vector<std::string>{"One|/photos/one|first"});
  Click(&dialog, "Ok");
  EXPECT_TRUE(manager.m_bChanged);
}

TEST_F(AlbumListTest, AddRunsTheEditorAndKeepsTheSelection) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  CAlbumListDlg dialog(manager);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ClickRow(dialog.List(), 0);
  QString title;
  // Runs while the Add click below is still waiting for the editor to close. Without the PressOk
  // at its end that click would not return.
  WhenModal<CAlbumEditDlg>([&](CAlbumEditDlg* editor) {
    title = editor->windowTitle();
    editor->FolderEdit()->setText("/photos/three");
    editor->NameEdit()->setText("Three");
    editor->DescriptionEdit()->setText("third");
    PressOk(*editor);
  });
  ClickButton(dialog.Buttons(), kAddButton);
  EXPECT_EQ(title, "Create a Photo Album");
  EXPECT_EQ(Column(dialog.List(), 1), (std::vector<QString>{"One", "Two", "Three"}));
  ASSERT_EQ(dialog.List()->selectedItems().size(), 1);
  EXPECT_EQ(dialog.List()->selectedItems()[0]->text(1), "One") << "the new album is not selected";
  // The shared album list is reloaded along with the rows, so it holds the third album before the
  // manager is closed.
  EXPECT_EQ(albumList.Count(), 3u);
  EXPECT_EQ(StoredAlbums().back(), "Three|/photos/three|third");
}

TEST_F(AlbumListTest, DoubleClickEditsTheRowAndADescriptionAloneIsNoChange) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  CAlbumListDlg dialog(manager);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QString loadedName;
  WhenModal<CAlbumEditDlg>([&](CAlbumEditDlg* editor) {
    loadedName = editor->NameEdit()->text();
    editor->DescriptionEdit()->setText("changed");
    PressOk(*editor);
  });
  const QRect row = dialog.List()->visualItemRect(dialog.List()->topLevelItem(1));
  // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
  // list around it. The single click comes first, as in a real double click, and selects the row
  // the editor is to load.
  QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(dialog.List()->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(loadedName, "Two");
  EXPECT_EQ(Column(dialog.List(), 2), (std::vector<QString>{"first", "changed"}));
  EXPECT_EQ(dialog.List()->selectedItems().value(0)->text(1), "Two");
  QTest::keyClick(&dialog, Qt::Key_Escape);
  // The new description is stored and listed, but the manager reports only changes to a name, a
  // folder or the set of albums.
  EXPECT_FALSE(manager.m_bChanged);
}

TEST_F(AlbumListTest, TheContextMenuOffersAddEditDelete) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  CAlbumListDlg dialog(manager);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ClickRow(dialog.List(), 0);
  answerYes = true;
  // Opens the menu on row 0 and picks entry 2, Delete, which is why the answer was set to Yes
  // beforehand. The captions come back in menu order, the same order as the buttons.
  EXPECT_EQ(ChooseFromContextMenu(dialog.List(), 0, 2), (QStringList{"Add", "Edit", "Delete"}));
  EXPECT_EQ(StoredAlbums(), std::vector<std::string>{"Two|/photos/two|second"});
}

TEST_F(AlbumListTest, TheRealMessageBoxCarriesTheApplicationTitle) {
  // Takes away the hook that records messages, so the question appears as a real QMessageBox and
  // has to be answered by the handler below; answerYes plays no part here.
  SetMessageHook(nullptr);
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  CAlbumListDlg dialog(manager);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ClickRow(dialog.List(), 0);
  QString caption, text;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    caption = box->windowTitle();
    text = box->text();
    box->button(QMessageBox::Yes)->click();
  });
  ClickButton(dialog.Buttons(), kDeleteButton);
  EXPECT_EQ(caption, "Tessaly Digital Photo Album Manager 1.32");
  EXPECT_EQ(text, "Are you sure you want to remove the selected item?");
  EXPECT_EQ(StoredAlbums(), std::vector<std::string>{"Two|/photos/two|second"});
}

}  // namespace
}  // namespace velto

// The background music dialog on screen: its list, buttons, file choice
// and what closing it leaves in music.txt.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTreeWidget>

#include "app/controls/ButtonBar.h"
#include "app/dialogs/FileChoosers.h"
#include "app/dialogs/MusicDlg.h"
#include "app/dialogs/MusicListEditor.h"
#include "tests/app/dialogs/DialogWidgetFixture.h"

namespace velto {
namespace {

// Drives the background music window and checks its list, its option boxes and the text left in
// music.txt. CMusicListEditor takes the list from that file in the home folder and the options
// from config, CMusicDlg shows them, and closing the dialog with Ok or Escape writes them back.
// Tests that need another starting list therefore write the file before they create the editor.
// The constants are positions in the button bar, which the context menu follows too.
constexpr int kAddButton = 0, kDeleteButton = 1, kUpButton = 2, kDownButton = 3;

class MusicDialogTest : public test::DialogWidgetTest {
 protected:
  // The file has an empty line and an entry with blanks around it on purpose: the loader must skip
  // the one and trim the other, leaving three entries. Lines end in CR LF, as they do when the
  // dialog writes them.
  void SetUp() override {
    DialogWidgetTest::SetUp();
    home.WriteFile("music.txt", "/music/a.mp3\r\n\r\n  /music/b.wav  \r\n/music/c.mid\r\n");
  }
};

TEST_F(MusicDialogTest, TheListShowsPathAndAddressInTwoColumns) {
  CMusicListEditor editor(config, home.Path());
  CMusicDlg dialog(editor);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Background Music");
  QTreeWidget* list = dialog.List();
  EXPECT_EQ(list->headerItem()->text(0), "File Name");
  EXPECT_EQ(list->headerItem()->text(1), "Alias");
  const int width = list->viewport()->width() - 10;
  // The multiplication comes first, and whole-number division makes that matter: for a width of
  // 101 this gives 67, while twice a third would give 66.
  EXPECT_EQ(list->columnWidth(0), 2 * width / 3);
  EXPECT_EQ(list->columnWidth(1), width / 3);
  EXPECT_EQ(Column(list, 0), (std::vector<QString>{"/music/a.mp3", "/music/b.wav", "/music/c.mid"}));
  // The address is "/bgmusic/" followed by the file's name without its folder.
  EXPECT_EQ(Column(list, 1), (std::vector<QString>{"/bgmusic/a.mp3", "/bgmusic/b.wav", "/bgmusic/c.mid"}));
  EXPECT_EQ(list->currentIndex().row(), 0);
  // Nothing has been saved yet, so these are the defaults: shuffle off, repeat on.
  EXPECT_FALSE(dialog.Shuffle()->isChecked());
  EXPECT_TRUE(dialog.Repeat()->isChecked());
}

TEST_F(MusicDialogTest, ComingBackToTheDialogShowsAChangeMadeMeanwhile) {
  CMusicListEditor editor(config, home.Path());
  CMusicDlg dialog(editor);
  dialog.show();
  dialog.activateWindow();
  // Qt sends ActivationChange both when a window gains and when it loses activation, so the dialog
  // has to be the active window before the event below can stand for coming back.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // A command rewrites the list while the user is in the terminal.
  home.WriteFile("music.txt", "/music/z.ogg\r\n/music/a.mp3\r\n");
  QEvent back(QEvent::ActivationChange);
  // sendEvent returns only after the dialog has handled the event, so the list can be checked
  // straight away.
  QCoreApplication::sendEvent(&dialog, &back);
  EXPECT_EQ(Column(dialog.List(), 0), (std::vector<QString>{"/music/z.ogg", "/music/a.mp3"}));
}

TEST_F(MusicDialogTest, TheContextMenuOffersTheButtonsCommandsInTheirOrder) {
  CMusicListEditor editor(config, home.Path());
  CMusicDlg dialog(editor);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ClickRow(dialog.List(), 0);
  // Picks entry 3, Down, on row 0, so a.mp3 changes places with b.wav.
  EXPECT_EQ(ChooseFromContextMenu(dialog.List(), 0, 3), (QStringList{"Add", "Delete", "Up", "Down"}));
  EXPECT_EQ(Column(dialog.List(), 0), (std::vector<QString>{"/music/b.wav", "/music/a.mp3", "/music/c.mid"}));
}

TEST_F(MusicDialogTest, AddOffersTheFilterListAndPutsNewFilesOnTop) {
  QStringList offered;
  SetFilesChooser([&](QWidget*, const QStringList& filters) {
    offered = filters;
    // One new file, and one that differs from a listed path only in case. The second counts as a
    // duplicate, so the list grows from three rows to four.
    return QStringList{"/new/x.mp3", "/MUSIC/A.MP3"};
  });
  CMusicListEditor editor(config, home.Path());
  CMusicDlg dialog(editor);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ClickButton(dialog.Buttons(), kAddButton);
  EXPECT_EQ(offered,
            (QStringList{"All Files (*)", "Chart Files (*.mid *.rmi *.midi)", "Worksheet Files (asf) (*.asf *.wm)",
                         "Data Files (*.avi *.wmv)", "Data Files (*.wav *.snd)", "Data Files (*.mp3 *.mp2)"}));
  EXPECT_EQ(Column(dialog.List(), 0),
            (std::vector<QString>{"/new/x.mp3", "/music/a.mp3", "/music/b.wav", "/music/c.mid"}));
  ASSERT_EQ(dialog.List()->selectedItems().size(), 1);
  // Only the file that was really added ends up selected.
  EXPECT_EQ(dialog.List()->selectedItems()[0]->text(0), "/new/x.mp3");
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(editor.m_bChanged);
  EXPECT_EQ(home.ReadFile("music.txt"), "/new/x.mp3\r\n/music/a.mp3\r\n/music/b.wav\r\n/music/c.mid\r\n");
}

TEST_F(MusicDialogTest, UpAndDownMoveTheSelectedRowAndStopAtTheEnds) {
  CMusicListEditor editor(config, home.Path());
  CMusicDlg dialog(editor);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ClickRow(dialog.List(), 0);
  // Row 0 cannot go up, so this click changes nothing. The two Down clicks then take a.mp3 from
  // row 0 to 1 to 2, and the selection travels with it, so no row has to be clicked again.
  ClickButton(dialog.Buttons(), kUpButton);
  EXPECT_EQ(Column(dialog.List(), 0), (std::vector<QString>{"/music/a.mp3", "/music/b.wav", "/music/c.mid"}));
  ClickButton(dialog.Buttons(), kDownButton);
  ClickButton(dialog.Buttons(), kDownButton);
  EXPECT_EQ(Column(dialog.List(), 0), (std::vector<QString>{"/music/b.wav", "/music/c.mid", "/music/a.mp3"}));
  EXPECT_EQ(dialog.List()->selectedItems().value(0)->text(0), "/music/a.mp3");
  ClickButton(dialog.Buttons(), kDownButton);
  EXPECT_EQ(Column(dialog.List(), 0).back(), "/music/a.mp3") << "the last row cannot go down";
  Click(&dialog, "Ok");
  EXPECT_EQ(home.ReadFile("music.txt"), "/music/b.wav\r\n/music/c.mid\r\n/music/a.mp3\r\n");
}

TEST_F(MusicDialogTest, DeletingEverySelectedRowWritesAnEmptyList) {
  CMusicListEditor editor(config, home.Path());
  CMusicDlg dialog(editor);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ClickRow(dialog.List(), 0);
  // With Control held the click adds to the selection; a plain click would replace it and only the
  // last row would be deleted.
  ClickRow(dialog.List(), 1, Qt::ControlModifier);
  ClickRow(dialog.List(), 2, Qt::ControlModifier);
  ClickButton(dialog.Buttons(), kDeleteButton);
  // One question covers all three rows.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Are you sure you want to remove the selected item?");
  EXPECT_EQ(shown[0].icon, MessageIcon::Question);
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(editor.m_bChanged);
  // An empty list leaves no text at all, not even a line end.
  EXPECT_EQ(home.ReadFile("music.txt"), "");
}

TEST_F(MusicDialogTest, OnlyTheRepeatBoxToggledReportsAChangeAndKeepsTheList) {
  // Replaces the padded list from the set-up with one already in the form the dialog writes, so
  // the comparison after closing is byte for byte.
  home.WriteFile("music.txt", "/music/a.mp3\r\n");
  CMusicListEditor editor(config, home.Path());
  CMusicDlg dialog(editor);
  dialog.show();
  Tick(dialog.Repeat());
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(editor.m_bChanged);
  EXPECT_EQ(config.GetString("Options", "Repeat", "-"), "0");
  // Both options are written on closing, though only Repeat was touched.
  EXPECT_EQ(config.GetString("Options", "Shuffle", "-"), "0");
  EXPECT_EQ(home.ReadFile("music.txt"), "/music/a.mp3\r\n");

  // A second editor reads what the first one saved. Closing it untouched must report nothing, so a
  // change is judged against the saved values and not against the defaults.
  CMusicListEditor again(config, home.Path());
  CMusicDlg unchanged(again);
  EXPECT_FALSE(unchanged.Repeat()->isChecked());
  unchanged.show();
  QTest::keyClick(&unchanged, Qt::Key_Escape);
  EXPECT_FALSE(again.m_bChanged);
}

}  // namespace
}  // namespace velto
